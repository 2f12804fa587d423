// TrayIcon: the program's icon in the notification area, with its tip and menu.
#pragma once

#include <functional>
#include <string>

class QIcon;
class QMenu;

namespace quillet {

enum class TrayActivation {
    LeftClick,   // left button released on the icon
    RightClick,  // context request (right button); the menu set below pops up by itself
    DoubleClick,
    MiddleClick,
};

class TrayIcon {
  public:
    virtual ~TrayIcon() = default;

    // Whether the desktop offers a notification area at all. Without one the icon never shows
    // and the program must make its main window reachable another way.
    virtual bool isAvailable() const = 0;

    virtual void setIcon(const QIcon& icon) = 0;
    // The warning state (saves are failing): the icon carries a warning sign until it is
    // turned off again. The tip says why; the caller sets it.
    virtual void setWarning(bool on) = 0;
    virtual void setToolTip(const std::string& tip) = 0;
    // The menu that pops up at the cursor on a right click. Not owned; may be null.
    virtual void setMenu(QMenu* menu) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;

    // Called on the user-interface thread for every click on the icon.
    virtual void setActivationHandler(std::function<void(TrayActivation)> handler) = 0;
};

}  // namespace quillet
