// Notifier: desktop notifications with action buttons, kept by the desktop until answered.
// The reminder window mirrors its alerts through it, so that a reminder is seen where an
// always-on-top window is not (behind full-screen windows, on Wayland).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillet {

struct Notification {
    std::string summary;
    std::string body;
    // (key, caption) of each button; the key comes back when the user presses it.
    std::vector<std::pair<std::string, std::string>> actions;
    bool critical = false;  // the desktop keeps it on screen until it is answered
};

class Notifier {
  public:
    virtual ~Notifier() = default;

    // Shows a notification and returns its handle (never 0). Without a notification service
    // nothing is shown and nothing is reported: the reminder window is still there.
    virtual uint32_t notify(const Notification& notification) = 0;
    // Takes a notification off the screen; an unknown or answered handle is no error.
    virtual void close(uint32_t handle) = 0;

    // A button was pressed on a notification (handle, action key). The notification is taken
    // off the screen by then (the notifier closes it where the desktop does not).
    std::function<void(uint32_t handle, const std::string& action)> onAction;
};

}  // namespace quillet
