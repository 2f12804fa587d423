#include "platform/window_effects.h"

#include <QPainterPath>
#include <QRegion>
#include <QWidget>
#include <algorithm>

namespace quillet {

namespace {

void SetFlag(QWidget& window, Qt::WindowType flag, bool on) {
    if (window.testAttribute(Qt::WA_WState_Created) && window.windowFlags().testFlag(flag) == on)
        return;
    // Changing window flags hides a window; show it again so callers need not care.
    const bool wasVisible = window.isVisible();
    window.setWindowFlag(flag, on);
    if (wasVisible) window.show();
}

}  // namespace

void SetRoundedMask(QWidget& window, int radius) {
    QPainterPath path;
    path.addRoundedRect(QRectF(window.rect()), radius, radius);
    window.setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SetOpacity(QWidget& window, double opacity) {
    window.setWindowOpacity(std::clamp(opacity, 0.0, 1.0));
}

void SetToolWindow(QWidget& window, bool on) {
    SetFlag(window, Qt::Tool, on);
}

void SetStayOnTop(QWidget& window, bool on) {
    SetFlag(window, Qt::WindowStaysOnTopHint, on);
}

}  // namespace quillet
