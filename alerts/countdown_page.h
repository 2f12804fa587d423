// CountdownPage: the "倒计时" page of the main window. A minute countdown that, when it runs
// out, raises a reminder with the user's own words or arms a delayed power-off or restart
// that the user can confirm, refuse, or let happen by not answering within a minute.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "commands/alert_texts.h"
#include "platform/services.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QTimer;

namespace quillet {

class CountdownPage : public QWidget {
    Q_OBJECT

  public:
    // raiseReminder receives the reminder text when a plain countdown runs out.
    CountdownPage(PlatformServices& services,
                  std::function<void(const std::string& message)> raiseReminder,
                  QWidget* parent = nullptr);

    // A record's "【关机】" or "【重启】": one minute, started, with the matching box ticked.
    void startFromRecord(ShutdownTag tag);

    // The timers' work, also called by tests in place of waiting.
    void minuteTick();
    void shutdownTick();
    // Arms the delayed power-off (restart false) or restart and asks the user.
    void armShutdown(bool restart, int ms = 60000);

    bool permission() const { return permission_; }
    QTimer* minuteTimer() const { return minuteTimer_; }
    QTimer* shutdownTimer() const { return shutdownTimer_; }
    QCheckBox* startBox() const { return start_; }  // "开始", whose caption blinks

  private:
    PlatformServices& services_;
    std::function<void(const std::string&)> raiseReminder_;
    QSpinBox* minutes_ = nullptr;    // SpinEdit1
    QCheckBox* start_ = nullptr;     // CheckBox6
    QLineEdit* message_ = nullptr;   // Edit3
    QCheckBox* powerOff_ = nullptr;  // CheckBox12
    QCheckBox* restart_ = nullptr;   // CheckBox19
    QTimer* minuteTimer_ = nullptr;
    QTimer* shutdownTimer_ = nullptr;
    bool permission_ = false;
};

}  // namespace quillet
