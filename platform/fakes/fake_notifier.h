// FakeNotifier: keeps the notifications on show in memory; tests press their buttons.
#pragma once

#include <map>

#include "platform/notifier.h"

namespace quillet {

class FakeNotifier final : public Notifier {
  public:
    uint32_t notify(const Notification& n) override {
        shown[++last] = n;
        return last;
    }
    void close(uint32_t handle) override { shown.erase(handle); }

    // What the desktop does when the user presses a button: the notification goes away and
    // the program hears of the press.
    void press(uint32_t handle, const std::string& action) {
        shown.erase(handle);
        if (onAction) onAction(handle, action);
    }

    std::map<uint32_t, Notification> shown;  // by handle, oldest first
    uint32_t last = 0;
};

}  // namespace quillet
