// The windowing platform chosen for the session: X11 first on Wayland when XWayland is there,
// the user's own choice always kept; and which platforms let a window place itself.
#include "platform/session_platform.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/window_place.h"

namespace quillet {
namespace {

TEST(SessionPlatform, XcbFirstOnWaylandWithXWaylandOtherwiseQtsOwnChoice) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Env env;
        std::optional<std::string> chosen;
    };
    const std::vector<Case> cases = {
        {"X11 session", {{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, std::nullopt},
        {"Wayland with XWayland",
         {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         "xcb;wayland"},
        {"Wayland display only, with XWayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}},
         "xcb;wayland"},
        {"Wayland without XWayland", {{"XDG_SESSION_TYPE", "wayland"}}, std::nullopt},
        {"the user's choice stays",
         {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto chosen = PlatformForSession([&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? std::string() : it->second;
        });
        EXPECT_EQ(chosen, c.chosen) << c.what;
    }
    EXPECT_TRUE(WindowsPlaceThemselves(QStringLiteral("xcb")));
    EXPECT_TRUE(WindowsPlaceThemselves(QStringLiteral("offscreen")));
    EXPECT_FALSE(WindowsPlaceThemselves(QStringLiteral("wayland")));
    EXPECT_FALSE(WindowsPlaceThemselves(QStringLiteral("wayland-egl")));
}

}  // namespace
}  // namespace quillet
