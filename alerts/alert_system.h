// AlertSystem: the alerts subsystem in one piece, as the main window hosts it: the sound
// control, the reminder window, the dispatch of each scan tick, the countdown page and the
// one-second tick's share (snooze re-arm, blinking captions). The main window keeps the data
// and the timers that other Parts restart; it hands them in through AlertSystemParts.
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "alerts/alert_dispatcher.h"
#include "alerts/countdown_page.h"
#include "alerts/notification_mirror.h"
#include "alerts/reminder_window.h"
#include "alerts/sound_control.h"

namespace quillet {

struct AlertSystemParts {
    ScheduleTable& table;
    AlertListRefs lists;
    PlatformServices& services;
    std::string programFolder;                     // where vq.wav lives
    std::function<SoundSettings()> soundSettings;  // the options page's three sound settings
    ReminderHooks hooks;                           // startShutdownCountdown is set here
};

// The caption colour of a running switch: black becomes red, any other colour black. A
// switch that is not running goes back to black.
void BlinkCaption(QAbstractButton& button, bool running);

class AlertSystem {
  public:
    explicit AlertSystem(AlertSystemParts parts);
    ~AlertSystem();
    AlertSystem(const AlertSystem&) = delete;
    AlertSystem& operator=(const AlertSystem&) = delete;

    SoundControl& sound() { return sound_; }
    ReminderWindow& window() { return *window_; }
    AlertDispatcher& dispatcher() { return *dispatcher_; }
    // The "倒计时" page; the main window puts it into its notebook (and then owns it).
    CountdownPage* countdownPage() { return countdown_; }

    // Where vq.wav lives, for a host that learns its program folder only at start-up (after
    // the windows exist): the system sound and the last fallback of every alert.
    void setProgramFolder(const std::string& folder);

    // The one-second tick's share, before the clock line: snooze re-arm, then the blinking of
    // the editor's "实时" box (when given) and of the countdown's "开始".
    void secondTick();
    void setRealtimeBox(QAbstractButton* box) { realtimeBox_ = box; }

    // The options page's "桌面通知": each alert shown in the reminder window is also a desktop
    // notification (on unless turned off).
    void setNotificationsOn(bool on);
    NotificationMirror* notifications() { return mirror_.get(); }

    // "浏 览" and "【声音】": the open dialog with the four filters.
    std::optional<std::string> chooseSoundFile(const std::string& startFolder);

  private:
    PlatformServices& services_;
    SoundControl sound_;
    std::unique_ptr<ReminderWindow> window_;
    std::unique_ptr<AlertDispatcher> dispatcher_;
    QPointer<CountdownPage> countdown_;
    QPointer<QAbstractButton> realtimeBox_;
    std::unique_ptr<NotificationMirror> mirror_;
};

}  // namespace quillet
