#include "platform/session_platform.h"

#include <cstdlib>

namespace quillet {

std::optional<std::string> PlatformForSession(
    const std::function<std::string(const char*)>& variable) {
    if (!variable("QT_QPA_PLATFORM").empty()) return std::nullopt;
    const bool wayland =
        variable("XDG_SESSION_TYPE") == "wayland" || !variable("WAYLAND_DISPLAY").empty();
    if (!wayland || variable("DISPLAY").empty()) return std::nullopt;
    // Qt tries the platforms in order: without the X11 plugin, or without a working XWayland,
    // the program still starts on Wayland.
    return std::string("xcb;wayland");
}

void ChoosePlatformForSession() {
    const auto chosen = PlatformForSession([](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    });
    if (chosen) setenv("QT_QPA_PLATFORM", chosen->c_str(), 1);
}

}  // namespace quillet
