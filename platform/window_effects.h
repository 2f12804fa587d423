// Window effects: rounded, translucent, tool and stay-on-top windows.
#pragma once

class QWidget;

namespace quillet {

// Clips the window to a rectangle with corners of the given radius (its current size).
void SetRoundedMask(QWidget& window, int radius);
// 0.0 transparent .. 1.0 opaque.
void SetOpacity(QWidget& window, double opacity);
// A tool window has no task-bar button. A visible window is shown again after the change.
void SetToolWindow(QWidget& window, bool on);
void SetStayOnTop(QWidget& window, bool on);

}  // namespace quillet
