// MainWindow: the program's main window: the two notebooks with their pages, the banner strip,
// the clock line, and the wiring of the options page, the tray and the timers to the program's
// life cycle (lifecycle::LifeCycle, which runs the start-up, the saves and every way out; the
// window's side of those steps is ShellHost). Pages of other subsystems are plugged in
// through the page slots and hooks below; the window owns no data (ProgramState does).
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lifecycle/life_cycle.h"
#include "shell/banner.h"
#include "shell/page_hooks.h"

class QListWidget;

namespace quillet {
class AlertSystem;
class SyncService;
class MissedWindow;
struct SoundSettings;
}  // namespace quillet

namespace quillet::editor {
struct EditorEnvironment;
class PauseAllControl;
}  // namespace quillet::editor

namespace quillet::views {
class MiniCalendar;
class SearchWindow;
}  // namespace quillet::views

namespace quillet::shell {

struct ProgramState;
class AboutWindow;
class AlertMemoryWriter;
class BackupWriter;
class OptionsPage;
class ShellHost;
class TrayController;
class SyncControl;
class SyncSection;

// The other six windows, created before the start-up tick; the main window reaches them here.
struct PeerWindows {
    QWidget* reminder = nullptr;
    views::SearchWindow* search = nullptr;
    AboutWindow* about = nullptr;
    views::MiniCalendar* miniCalendar = nullptr;
    QWidget* deskCalendar = nullptr;
    QWidget* monthChart = nullptr;
};

class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(ProgramState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setPeers(const PeerWindows& peers);
    const PeerWindows& peers() const { return peers_; }

    // The notebooks: upper 0 "提醒内容", 1 "倒计时", 2 "选 项"; lower 0 "Quillet列表",
    // 1 (tab hidden), 2 "单日[日程查询]", 3 "单月[日程查询]".
    QTabWidget* upperNotebook() const { return upper_; }
    QTabWidget* lowerNotebook() const { return lower_; }
    // Replaces the page widget at an index, keeping its caption; the window takes ownership.
    void replacePage(QTabWidget* notebook, int index, QWidget* page);
    PageHooks& hooks() { return hooks_; }
    // What the editor page and the schedule list work with, for the whole run.
    editor::EditorEnvironment& editorEnvironment() { return *editorEnv_; }
    // The alerts: the reminder window, the dispatch of each scan tick, the countdown page.
    AlertSystem& alerts() { return *alerts_; }
    // The options page's three sound settings as they stand.
    SoundSettings soundSettings() const;
    // The main window's list of reminded alerts (on the lower notebook's hidden page).
    QListWidget* remindedList() const { return remindedList_; }
    void showRemindedSubjects(const std::vector<std::string>& subjects);

    // --- commands of the tray, the options page and the other windows ---
    void form1show();
    void exitCommand() { life_->exitCommand(); }
    // The end of the session (SIGTERM, SIGHUP, the login manager's shutdown): the exit command
    // with every final write, but with no question and no message, since nobody may be there
    // to answer one.
    void endSession() { life_->endSession(); }
    // The table to user.cds after a command changed it: "" or the error text.
    std::string saveSchedule() { return life_->saveSchedule(); }
    // The table to user_bak.cds: "" or the error known by now. The flush to disk may follow
    // on a worker thread (BackupWriter); a failure found there is said then.
    std::string writeBackup() { return life_->writeBackup(); }
    // Waits until the backup on its way is on disk.
    void finishBackup();
    // Whether the tray shows that saves are failing.
    bool saveWarningShown() const { return life_->saves() == lifecycle::Saves::Failing; }
    // The close steps (close box and minimise): writes, then hide.
    void closeToTray() { life_->closeToTray(); }
    void startQuitTimer(int ms) { life_->startQuitTimer(ms); }
    void setPauseAll(bool on);  // as if the options box were ticked or unticked
    void trayPauseAllChosen();  // the tray item: flip, then the box
    void showEditorPage();      // the upper notebook's "提醒内容"
    void showScheduleList();    // form1show on the lower notebook's "Quillet列表"
    void raiseReminderWindow();
    void showSearchWindow();
    void showDeskCalendar();  // the month page's "台 历" and the tray's "显示台历"
    void showMonthChart();    // the month page's "分 布"
    // The seven keys of the desk calendar and the month chart into vq.ini (a failure is shown).
    void saveViewFilterSettings() { life_->saveViewFilterSettings(); }
    // The options page's "日历显示[农历]": the month page's captions carry the lunar day.
    bool lunarCaptions() const;
    void checkForUpdate();     // "检查更新": the download page
    void showAboutBox();       // "关  于"
    void setAutorun(bool on);  // the "开机自动运行" box's change handling
    void clickBanner();
    // save_size; a failure is shown. Nothing when this copy may not write.
    void saveSize() { life_->saveSize(); }
    // Runs the start-up routine now (the start-up timer does this one second after creation).
    void runStartup() { life_->start(); }
    // The work of the destruction at the end, once: direct save, settings again, close table.
    void finalWrites() { life_->finalWrites(); }
    // The desk calendar's pending day notes written; a failure is said.
    void saveDayNotes() { life_->saveDayNotes(); }

    // --- what tests and other windows look at ---
    QTimer* startupTimer() { return &startupTimer_; }
    QTimer* scanTimer() { return &scanTimer_; }
    QTimer* bannerTimer() { return &bannerTimer_; }
    QTimer* resaveTimer() { return &resaveTimer_; }
    QTimer* secondTimer() { return &secondTimer_; }
    QTimer* quitTimer() { return &quitTimer_; }
    QTimer* cleanupTimer() { return &cleanupTimer_; }
    QTimer* aboutTimer() { return &aboutTimer_; }
    QMenu* trayMenu();
    const BannerRotation& bannerRotation() const { return *rotation_; }
    QString bannerPicture() const { return bannerPicture_; }
    bool ended() const { return life_->ended(); }
    lifecycle::LifeCycle& lifeCycle() { return *life_; }
    bool trayShown() const;
    // Runs one scan-timer tick, or one tick of the one-second timer, now.
    void scanTick() { life_->scanTick(); }
    // A scan at once, out of turn: after the computer woke, or the clock jumped.
    void scanNow() { life_->scanNow(); }
    void secondTick() { life_->secondTick(); }
    // The snoozes still to come and the moment of the last scan into the memory file; a scan
    // tick leaves the write to a worker thread (finishAlertMemory waits for it).
    void rememberAlerts() { life_->rememberAlerts(); }
    void finishAlertMemory();
    // "离开期间错过的提醒", once made (at the first scan after a start that found any).
    MissedWindow* missedWindow() const { return missedWindow_.get(); }
    // The calendar sync: the options page's "日历同步" and what runs it (made at start-up by
    // the regular copy; none before).
    SyncSection* syncSection() const { return syncSection_; }
    SyncControl* syncControl() const { return sync_.get(); }
    // Makes the record with that key current and loads it into the editor, main window shown.
    void openRecord(const std::string& key);
    void bannerTick();
    // The one-shot timers' work, as their ticks run it.
    void aboutTimerTick();
    void cleanupTick() { life_->cleanupTick(); }
    void quitTick() { life_->quitTick(); }

  signals:
    // The program asks to end (the application quits on it).
    void terminateRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    friend class ShellHost;
    void buildWindow();
    QWidget* buildOptionsPage();
    QWidget* buildSyncPage();
    void wireSyncSection();
    void wireTimers();
    void setTaskbarButton(bool shown);
    void checkInstallation();
    void openWebPage(const std::string& address);
    void message(const std::string& text) { life_->message(text); }
    // "导入节假日安排…": a year's file checked and copied into the data folder, then in force.
    void importHolidays();

    ProgramState& s_;
    PeerWindows peers_;
    PageHooks hooks_;
    std::unique_ptr<editor::EditorEnvironment> editorEnv_;
    // Made before the pages (the countdown page is its own); destroyed after them.
    std::unique_ptr<AlertSystem> alerts_;
    std::unique_ptr<BackupWriter> backups_;
    std::unique_ptr<AlertMemoryWriter> alertMemory_;
    // The one pause-all switch behind the options box and the tray item.
    editor::PauseAllControl* pauseAll_ = nullptr;

    QLabel* banner_ = nullptr;
    QTabWidget* upper_ = nullptr;
    QTabWidget* lower_ = nullptr;
    QLabel* clockLine_ = nullptr;
    QListWidget* remindedList_ = nullptr;
    OptionsPage* options_ = nullptr;
    SyncSection* syncSection_ = nullptr;

    // Where the window was when it was last hidden to the tray.
    std::optional<QPoint> lastPlace_;

    std::unique_ptr<TrayController> tray_;

    QTimer startupTimer_, scanTimer_, bannerTimer_, resaveTimer_, secondTimer_, quitTimer_,
        cleanupTimer_, aboutTimer_;
    // A while after a large piece of work (the start-up, a window shown, a scan, a save): the
    // heap's freed pages go back to the system (ReleaseIdleMemory).
    QTimer memoryTimer_;
    std::unique_ptr<ShellHost> host_;
    std::unique_ptr<lifecycle::LifeCycle> life_;
    std::unique_ptr<BannerRotation> rotation_;
    bool bannerListRead_ = false;
    QString bannerPicture_;

    std::unique_ptr<MissedWindow> missedWindow_;
    // The control before the service: the service goes first and drops its late answers.
    std::unique_ptr<SyncControl> sync_;
    std::unique_ptr<SyncService> syncService_;
};

}  // namespace quillet::shell
