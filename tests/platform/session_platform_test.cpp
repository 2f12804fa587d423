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
        {"Wayland without XWayland", {{"XDG_SESSION_TYPE", "wayland"}}, "wayland"},
        {"Wayland display only, without XWayland", {{"WAYLAND_DISPLAY", "wayland-1"}}, "wayland"},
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

TEST(SessionPlatform, WithoutAUsableDisplayTheProgramSaysSoInOneLineBeforeQtCould) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        const char* what;
        Env env;
        bool xUp, waylandUp, plugin;
        const char* says;  // a word of the line, or "" for none
    };
    const std::vector<Case> cases = {
        {"a terminal without a desktop", {}, false, false, true, "vqcal"},
        {"DISPLAY names a server that is not there",
         {{"DISPLAY", ":99"}},
         false,
         false,
         true,
         "graphical desktop"},
        {"an X11 desktop", {{"DISPLAY", ":0"}}, true, false, false, ""},
        {"Wayland with XWayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         true,
         true,
         false,
         ""},
        {"Wayland alone with Qt's Wayland plugin",
         {{"WAYLAND_DISPLAY", "wayland-0"}},
         false,
         true,
         true,
         ""},
        {"Wayland alone without the plugin",
         {{"XDG_SESSION_TYPE", "wayland"}},
         false,
         true,
         false,
         "qt6-wayland"},
        {"a Wayland socket that does not answer",
         {{"WAYLAND_DISPLAY", "wayland-9"}},
         false,
         false,
         true,
         "no display"},
        {"a platform without a display, chosen by the user",
         {{"QT_QPA_PLATFORM", "offscreen"}},
         false,
         false,
         false,
         ""},
        {"X11 chosen by the user, no server",
         {{"QT_QPA_PLATFORM", "xcb"}},
         false,
         true,
         true,
         "vqcal"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        const std::string said =
            DisplayProblem({[&](const char* name) {
                                const auto it = c.env.find(name);
                                return it == c.env.end() ? std::string() : it->second;
                            },
                            [&](const std::string& display) {
                                asked.push_back(display);
                                return c.xUp;
                            },
                            [&](const std::string& socket) {
                                asked.push_back(socket);
                                return c.waylandUp;
                            },
                            c.plugin});
        if (*c.says == 0) {
            EXPECT_EQ(said, "") << c.what;
            continue;
        }
        EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
        EXPECT_EQ(said.find('\n'), std::string::npos) << c.what;    // one line
        EXPECT_NE(said.find("桌面"), std::string::npos) << c.what;  // Chinese too
    }
}

}  // namespace
}  // namespace quillet
