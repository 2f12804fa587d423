// The windowing platform the program asks Qt for. On a Wayland session a window cannot put
// itself at the screen's top edge, stay above the others or leave the task bar, which the
// desktop mini calendar needs; through XWayland it can. So on such a session the X11 platform
// is tried first and Wayland itself is the fallback. A choice the user made stays.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quillet {

// The value for QT_QPA_PLATFORM, or nothing to leave Qt's own choice. variable reads the
// environment ("" for an unset variable).
std::optional<std::string> PlatformForSession(
    const std::function<std::string(const char*)>& variable);

// Sets QT_QPA_PLATFORM from the process environment before the application is made.
void ChoosePlatformForSession();

// What the program needs to know of the session's displays before it starts.
struct SessionDisplays {
    std::function<std::string(const char*)> variable;  // the environment ("" when unset)
    // Whether the X server named by DISPLAY answers.
    std::function<bool(const std::string& display)> xAnswers;
    // Whether the Wayland compositor's socket (a name under XDG_RUNTIME_DIR, or a path) answers.
    std::function<bool(const std::string& socket)> waylandAnswers;
    bool waylandPlugin = false;  // Qt's Wayland platform plugin is installed
};

// Why the program cannot show its windows here, in one line in Chinese and English (naming
// vqcal for the terminal), or "" when it can. A platform the user chose that needs no display
// (offscreen, vnc, ...) is never questioned.
std::string DisplayProblem(const SessionDisplays& session);
// The same for this process: the real environment, X server and Wayland socket.
std::string DisplayProblemOfThisSession();

// What the program says once when it runs on Wayland after all.
inline constexpr const char* kNoEdgeOnWaylandMessage =
    "这个桌面(Wayland)不允许程序自己摆放窗口，也没有可用的 XWayland："
    "桌面小日历不能停靠在屏幕顶端自动隐藏，只能作为普通窗口显示。\n"
    "启用 XWayland 后重新启动 Quillet，小日历就能停靠在屏幕顶端。";

// What the program says once when the window manager puts windows where it likes, whatever
// the program asks (weston's XWayland, for one).
inline constexpr const char* kNoPlaceByManagerMessage =
    "这个桌面的窗口管理器不让程序自己摆放窗口：桌面小日历不能停靠在屏幕顶端自动隐藏，"
    "只能作为普通窗口显示，可以按住它的顶部拖到想要的地方。";

}  // namespace quillet
