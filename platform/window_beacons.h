// WindowBeacons: how copies of the program find each other by a window title and ask each other
// to close. A window that others must find claims its title; others test for it and post it a
// close request.
#pragma once

#include <functional>
#include <string>

namespace quillet {

// The titles the copies of the program look for.
inline constexpr const char* kRunningTitle = "Morvane工作室 超级Quillet系统@!~";
inline constexpr const char* kQuittingTitle = "Quillet退出";
inline constexpr const char* kUpdateProgressTitle = "更新Quillet的进度";
inline constexpr const char* kReplacementTitle = "暂时运行的 超级Quillet@";

class WindowBeacons {
  public:
    virtual ~WindowBeacons() = default;

    // Makes this process findable by the title. onCloseRequest runs on the user-interface thread
    // whenever another copy posts a close request to it. False when a live copy already holds
    // the title; a title left behind by a copy that died is taken over.
    virtual bool claim(const std::string& title, std::function<void()> onCloseRequest) = 0;
    // Gives the title up (nothing when this process does not hold it).
    virtual void release(const std::string& title) = 0;
    // Whether a live copy (this one included) holds the title.
    virtual bool exists(const std::string& title) = 0;
    // Asks the holder of the title to close; false when no live copy holds it.
    virtual bool postClose(const std::string& title) = 0;
};

}  // namespace quillet
