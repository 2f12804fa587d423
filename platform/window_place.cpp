#include "platform/window_place.h"

#include <QGuiApplication>
#include <QWidget>
#include <memory>

#ifdef QUILLET_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace quillet {

std::optional<QRect> RealWindowGeometry(const QWidget& window) {
#ifdef QUILLET_HAVE_XCB
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !window.internalWinId()) return std::nullopt;
    xcb_connection_t* c = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr), &free);
    if (!geometry) return std::nullopt;
    // The window's own origin relative to the root: whatever frame the manager put around it.
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, geometry->root, 0, 0),
                                        nullptr),
        &free);
    if (!origin) return std::nullopt;
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
#else
    (void)window;
    return std::nullopt;
#endif
}

bool WindowsPlaceThemselves(const QString& platformName) {
    return !platformName.startsWith(QStringLiteral("wayland"));
}

bool WindowsPlaceThemselves() {
    return WindowsPlaceThemselves(QGuiApplication::platformName());
}

}  // namespace quillet
