#include "platform/session_platform.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QLibraryInfo>
#include <QStringList>
#include <cstdlib>
#include <cstring>

#ifdef QUILLET_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace quillet {

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool XServerAnswers(const std::string& display) {
#ifdef QUILLET_HAVE_XCB
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const bool ok = c && xcb_connection_has_error(c) == 0;
    if (c) xcb_disconnect(c);
    return ok;
#else
    return !display.empty();  // Qt will say
#endif
}

bool WaylandSocketAnswers(const std::string& socketName) {
    std::string path = socketName;
    if (path.empty() || path.front() != '/') {
        const std::string runtime = Environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) return false;
        path = runtime + "/" + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

bool WaylandPluginInstalled() {
    QStringList folders = {QLibraryInfo::path(QLibraryInfo::PluginsPath)};
    const QString extra = qEnvironmentVariable("QT_PLUGIN_PATH");
    if (!extra.isEmpty()) folders += extra.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& folder : folders) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        if (!platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

constexpr const char* kNoDisplay =
    "Quillet 需要图形桌面（X11 或 Wayland），这里没有可用的显示；在终端里请用 vqcal 查看日历和"
    "日程。 Quillet needs a graphical desktop (X11 or Wayland) and found no display; in a "
    "terminal, vqcal shows the calendar and the schedule.";
constexpr const char* kNoWaylandSupport =
    "这个 Wayland 桌面没有 XWayland，也没有安装 Qt 的 Wayland 支持（qt6-wayland），Quillet "
    "无法显示窗口；在终端里请用 vqcal。 This Wayland desktop has no XWayland and Qt's Wayland "
    "support (qt6-wayland) is not installed, so Quillet cannot show its windows; in a "
    "terminal, use vqcal.";

}  // namespace

std::optional<std::string> PlatformForSession(
    const std::function<std::string(const char*)>& variable) {
    if (!variable("QT_QPA_PLATFORM").empty()) return std::nullopt;
    const bool wayland =
        variable("XDG_SESSION_TYPE") == "wayland" || !variable("WAYLAND_DISPLAY").empty();
    if (!wayland) return std::nullopt;
    // Without XWayland: Wayland itself, whatever Qt would guess (it guesses X11 when the
    // session's type is not set).
    if (variable("DISPLAY").empty()) return std::string("wayland");
    // Qt tries the platforms in order: without the X11 plugin, or without a working XWayland,
    // the program still starts on Wayland.
    return std::string("xcb;wayland");
}

void ChoosePlatformForSession() {
    const auto chosen = PlatformForSession(Environment);
    if (chosen) setenv("QT_QPA_PLATFORM", chosen->c_str(), 1);
}

std::string DisplayProblem(const SessionDisplays& session) {
    const std::string chosen = session.variable("QT_QPA_PLATFORM");
    const bool wantsX = chosen.empty() || chosen.find("xcb") != std::string::npos;
    const bool wantsWayland = chosen.empty() || chosen.find("wayland") != std::string::npos;
    if (!wantsX && !wantsWayland) return "";
    const std::string display = session.variable("DISPLAY");
    std::string socket = session.variable("WAYLAND_DISPLAY");
    if (socket.empty() && session.variable("XDG_SESSION_TYPE") == "wayland") socket = "wayland-0";
    const bool x = wantsX && !display.empty() && session.xAnswers(display);
    if (x) return "";
    const bool wayland = wantsWayland && !socket.empty() && session.waylandAnswers(socket);
    if (!wayland) return kNoDisplay;
    return session.waylandPlugin ? "" : kNoWaylandSupport;
}

std::string DisplayProblemOfThisSession() {
    return DisplayProblem(
        {Environment, XServerAnswers, WaylandSocketAnswers, WaylandPluginInstalled()});
}

}  // namespace quillet
