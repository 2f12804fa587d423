// NotificationMirror: each alert the reminder window shows is also a desktop notification
// with the window's two commands, "再提醒" and "知道了". Pressing one runs that command on the
// window (for the alert's own row), and closing the window takes every notification away, so
// answering in either place closes both.
#pragma once

#include <QObject>
#include <cstdint>
#include <string>
#include <vector>

#include "data/schedule_table.h"
#include "engine/alert_lists.h"
#include "platform/notifier.h"

namespace quillet {

class ReminderWindow;

inline constexpr const char* kSnoozeAction = "snooze";
inline constexpr const char* kDismissAction = "dismiss";

// What the notification of one alert says: the window's caption and the subject, and the
// record's notes (empty for a countdown alert, which has no record).
Notification AlertNotification(const std::string& subject, const std::string& notes);

class NotificationMirror : public QObject {
  public:
    NotificationMirror(ReminderWindow& window, const PendingAlerts& pending,
                       const ScheduleTable& table, Notifier& notifier);
    ~NotificationMirror() override;

    // The options page's switch; turning it off takes the notifications on show away.
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Shown {
        std::string key, subject;
        uint32_t handle = 0;
    };
    void scheduleSync();
    // One notification per row of the window's list; rows that stayed (old rows come first
    // when the list is refilled) keep theirs.
    void sync();
    void closeAll();
    void onAction(uint32_t handle, const std::string& action);
    std::vector<std::string> notesOf(const std::vector<std::string>& keys) const;

    ReminderWindow& window_;
    const PendingAlerts& pending_;
    const ScheduleTable& table_;
    Notifier& notifier_;
    std::vector<Shown> shown_;
    bool enabled_ = true;
    bool syncQueued_ = false;
};

}  // namespace quillet
