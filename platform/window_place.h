// Where a top-level window really is on the screen, and whether the windowing system lets a
// program place its own windows. A window manager may refuse a place the program asked for
// (openbox pulls a window that is mostly above the screen back into view) while the toolkit
// still reports the place it asked for; only the display server knows.
#pragma once

#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace quillet {

// The window's client area in screen coordinates as the X server has it; nothing on other
// platforms or before the window exists there.
std::optional<QRect> RealWindowGeometry(const QWidget& window);

// False on Wayland, where a window cannot choose its place, keep itself above the others or
// leave the task bar.
bool WindowsPlaceThemselves();
bool WindowsPlaceThemselves(const QString& platformName);

}  // namespace quillet
