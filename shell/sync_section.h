// The "日历同步" page's group: server address, user name, password, the calendar to use
// (filled from the server by "查找日历"), "立即同步", the interval and the on/off box. It holds
// no logic of its own beyond the address check: what the user does reaches the program through
// the callbacks. The password field is emptied as soon as its text has been handed on, so the
// password stays nowhere in the window.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>
#include <string>
#include <vector>

#include "data/sync_settings.h"
#include "sync/sync_service.h"

namespace quillet::shell {

class SyncSection : public QGroupBox {
  public:
    explicit SyncSection(QWidget* parent = nullptr);

    // The controls show these settings (no callback runs).
    void load(const SyncSettings& settings);
    // The settings as the controls stand, with the last accepted server address: a refused
    // one is never taken.
    SyncSettings settings() const { return accepted_; }
    // The calendars found on the server; the chosen one stays chosen when it is among them.
    void setCalendars(const std::vector<CalendarChoice>& calendars);

    std::function<void()> onChanged;                     // settings() changed
    std::function<void(const std::string&)> onPassword;  // a password was typed
    std::function<void()> onFindCalendars;               // "查找日历"
    std::function<void()> onSyncNow;                     // "立即同步"
    std::function<void(const std::string&)> onRefused;   // why an entry was not taken

    QLineEdit* serverEdit() const { return server_; }
    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QComboBox* calendarBox() const { return calendar_; }
    QSpinBox* minutesSpin() const { return minutes_; }
    QCheckBox* onBox() const { return on_; }
    QPushButton* findButton() const { return find_; }
    QPushButton* syncNowButton() const { return syncNow_; }

  private:
    void takeControls();  // reads the controls into accepted_, then onChanged
    void takePassword();  // hands a typed password on and empties the field

    QLineEdit* server_;
    QLineEdit* user_;
    QLineEdit* password_;
    QComboBox* calendar_;
    QPushButton* find_;
    QPushButton* syncNow_;
    QSpinBox* minutes_;
    QCheckBox* on_;
    SyncSettings accepted_;
    std::string refusedServer_;  // the last address refused, not said again
    bool loading_ = false;
};

}  // namespace quillet::shell
