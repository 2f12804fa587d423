"""Walks the accessible tree of the running program over AT-SPI, as a screen reader does.

Prints every control that takes the keyboard focus with its role and name, and ends with
status 1 when one of them has no name (2 when the program never appeared on the bus).
"""
import sys
import time

import pyatspi

SKIPPED_ROLES = {"menu item", "page tab", "scroll bar", "table cell", "list item"}


def find_application(names, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            application = desktop.getChildAtIndex(i)
            if application is not None and application.name in names:
                return application
        time.sleep(0.2)
    return None


def where(node):
    """The roles and names from the control up to its window, for the message."""
    path = []
    while node is not None and len(path) < 6:
        path.append(f"{node.getRoleName()} '{node.name}'")
        node = node.parent
    return " < ".join(path)


def controls(node, found):
    try:
        role, name, states = node.getRoleName(), node.name, node.getState()
    except Exception:  # a window that went away while it was read
        return
    if states.contains(pyatspi.STATE_FOCUSABLE) and role not in SKIPPED_ROLES:
        found.append((role, name.strip(), node))
    # A combo box's list and line are its own parts, named through it.
    if role == "combo box":
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            controls(child, found)


def main():
    application = find_application({"Quillet", "vq"}, 30)
    if application is None:
        print("the program is not on the accessibility bus")
        return 2
    found = []
    controls(application, found)
    for role, name, node in found:
        print(f"{role}\t{name}" if name else f"{role}\t(no name)\t{where(node)}")
    unnamed = [role for role, name, _ in found if not name]
    print(f"{len(found)} controls, {len(unnamed)} without a name")
    return 1 if unnamed or not found else 0


if __name__ == "__main__":
    sys.exit(main())
