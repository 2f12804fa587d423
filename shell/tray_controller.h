// TrayController: the program's icon in the notification area with its menu ("显示台历",
// "暂停所有提醒", "退出Quillet") and its tip, which names why saves fail and what the calendar
// sync last found.
#pragma once

#include <QMenu>
#include <QObject>
#include <functional>
#include <string>

class QAction;

namespace quillet {
class TrayIcon;
}

namespace quillet::shell {

class TrayController : public QObject {
    Q_OBJECT
  public:
    struct Actions {
        std::function<void()> showDeskCalendar;
        std::function<void()> pauseAll;  // the item flips the switch
        std::function<void()> exit;
        std::function<void()> open;  // a left click on the icon
    };

    TrayController(TrayIcon& tray, Actions actions, QObject* parent = nullptr);

    QMenu* menu() { return &menu_; }
    void setPauseAllTicked(bool on);

    // Shows the icon; false when the desktop has no notification area.
    bool show();
    void hide();
    bool shown() const { return shown_; }

    // Saves fail with this reason ("" once one succeeds again): the icon warns, the tip says it.
    void setSaveFailure(const std::string& error);
    // The sync's line of the tip ("" for none).
    void setSyncNote(const std::string& note);
    std::string tip() const;

  private:
    TrayIcon& tray_;
    Actions actions_;
    QMenu menu_;
    QAction* pauseAll_ = nullptr;
    bool shown_ = false;
    std::string saveError_;
    std::string syncNote_;
};

}  // namespace quillet::shell
