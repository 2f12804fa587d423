// OptionsPage: the upper notebook's "选 项": the alert boxes, the default sound, the scan
// interval, pause-all, the calendar and start-up boxes, the web links and, without a tray, the
// exit button. It reads its boxes from the settings values and back; what a box does is the
// main window's, through the actions below.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quillet::shell {

struct SettingsValues;

class OptionsPage : public QWidget {
    Q_OBJECT
  public:
    struct Actions {
        std::function<void(bool)> notificationsToggled;  // 桌面通知
        std::function<void()> browseSound;               // 浏 览
        std::function<void(int)> scanSecondsChanged;     // 报时精确度, by the user
        std::function<void(bool)> pauseAllClicked;
        std::function<void(bool)> autorunClicked;
        std::function<void()> lunarClicked;
        std::function<void(bool)> alwaysMiniClicked;
        std::function<void(const std::string&)> openPage;  // the help, download, ... links
        std::function<void()> checkUpdate;
        std::function<void()> about;
        std::function<void()> importHolidays;  // 导入节假日安排…
        std::function<void()> exit;            // the exit button, shown only without a tray
    };

    OptionsPage(const SettingsValues& settings, Actions actions, QWidget* parent = nullptr);

    // The boxes from the settings read at start-up (no action runs for them). Pause-all and
    // autorun start unticked: the first is never saved, the second is read a moment later.
    void load(const SettingsValues& values);
    // The boxes' states into the settings values, before a save.
    void collect(SettingsValues& values) const;
    // An empty or missing default sound becomes the program's own one; the settings follow.
    void checkDefaultSound(const std::string& programSound, SettingsValues& values);

    bool soundOn() const;
    bool beepOn() const;
    std::string defaultSound() const;
    void setDefaultSound(const std::string& path);
    bool lunarCaptions() const;
    void setPauseAllTicked(bool on);
    void setAutorunTicked(bool on);
    void showExitButton();

  private:
    const SettingsValues& links_;
    Actions actions_;
    QCheckBox* soundBox_ = nullptr;
    QCheckBox* beepBox_ = nullptr;
    QCheckBox* notifyBox_ = nullptr;
    QLineEdit* soundFileEdit_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    QSpinBox* scanSpin_ = nullptr;
    QCheckBox* lunarBox_ = nullptr;
    QCheckBox* alwaysMiniBox_ = nullptr;
    QCheckBox* autorunBox_ = nullptr;
    QCheckBox* pauseAllBox_ = nullptr;
    QPushButton* exitButton_ = nullptr;
    QPushButton* holidaysButton_ = nullptr;
};

}  // namespace quillet::shell
