// ReminderWindow: the small always-on-top dialog that lists the due alerts, shows the text of
// the selected one, snoozes ticked rows ("再提醒"), dismisses ("知道了"), and offers record
// commands on its list. The queue and lists it works on belong to the main window and are
// passed in; so are the few main-window operations it calls (hooks).
#pragma once

#include <QDialog>
#include <QPixmap>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "alerts/sound_control.h"
#include "calendar/lunar_year_list.h"
#include "commands/alert_steps.h"
#include "commands/alert_texts.h"
#include "data/schedule_table.h"
#include "engine/alert_lists.h"
#include "platform/services.h"

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace quillet {

// The queue and lists the reminder window shares with the scan and the main window, which
// owns them (each may live on its own or inside an engine AlertLists).
struct AlertListRefs {
    PendingAlerts& pending;
    SnoozeList& snoozed;
    RemindedList& reminded;
    ScanBusy& scanBusy;
    static AlertListRefs Of(AlertLists& lists) {
        return {lists.pending, lists.snoozed, lists.reminded, lists.scanBusy};
    }
};

// What the reminder window asks of the main window. Every hook may be left empty.
struct ReminderHooks {
    // Restart the scan timer with this interval (the next tick sets the configured one again).
    std::function<void(int ms)> restartScanTimer;
    // save_size: re-save the schedule table through the template.
    std::function<void()> saveSize;
    // The table to user.cds after a command of the list's menu changed it; an error text when
    // that failed, "" otherwise.
    std::function<std::string()> saveSchedule;
    // Double-click on a row: bring the main window back (form1show) on its "Quillet列表" page.
    std::function<void()> showScheduleList;
    // The main window's list of reminded alerts, re-filled at every close.
    std::function<void(const std::vector<std::string>& subjects)> showRemindedSubjects;
    // The main window's "检查更新" command.
    std::function<void()> runUpdateCheck;
    // A text with "【关机】" or "【重启】" was shown: start the countdown to the power action.
    std::function<void(ShutdownTag)> startShutdownCountdown;
    // The lunar year list the program runs with ("跳过下一次" of a lunar record); the built-in
    // one when none is given.
    const LunarYearList* lunar = nullptr;
};

class ReminderWindow : public QDialog {
    Q_OBJECT

  public:
    ReminderWindow(ScheduleTable& table, AlertListRefs lists, PlatformServices& services,
                   SoundControl& sound, ReminderHooks hooks, QWidget* parent = nullptr);
    ~ReminderWindow() override;

    ReminderHooks& hooks() { return hooks_; }

    // --- what the dispatch and the countdown use ------------------------------------------
    // Sets the text pane; a different text runs the text-pane handling (colours, shutdown tags).
    void setPaneText(const std::string& text);
    std::string paneText() const;
    // The subjects the list shows, in order.
    std::vector<std::string> listRows() const;
    // Replaces the list by these subjects; a row's tick mark follows its snooze stamp.
    void replaceRows(const std::vector<std::string>& subjects);
    void appendRow(const std::string& subject);
    // After a scan tick walked the rows through the pane: while a row is selected, the pane
    // shows that row's text again.
    void keepPaneOnSelection();
    // The pane shows this row's text: with no row selected, it becomes the selected row
    // (quietly: the sound goes on, no link is followed).
    void selectShownRow(int row);
    // The time bar under the list ("提醒时间: ...").
    void setTimeBar(const std::string& text);
    // Arms the 100 ms rise timer; rise() is what it runs.
    void armRise();
    void rise();
    bool riseArmed() const;
    // The background picture (the search window's, given at start-up).
    void setPicture(const QPixmap& picture);

    // --- commands ---------------------------------------------------------------------------
    // The close step ("知道了", the close box, the end of "再提醒", a double-click).
    void closeAlerts();
    // True while a close is handing the rows over; a scan tick then waits for the next round.
    bool closing() const { return waiting_ || closing_; }
    void snooze();  // "再提醒"
    // One row answered on its own (from its desktop notification): snoozed or dismissed,
    // handed over and taken off the list, while every other row stays as it was. The last row
    // closes the window as the window's own button does.
    void answerRow(int row, bool snoozeIt);
    // The one-second tick's first step.
    void rearmSnoozed();

    // Selecting a row as a click does (also what a right-button press does first).
    void selectRow(int row);
    // Sets or clears a row's tick box; setting it stamps the row.
    void setRowTicked(int row, bool ticked);
    bool rowTicked(int row) const;
    // Applies the menu's enabling rules for the selected row (as opening the menu does).
    void prepareMenu();
    QMenu* menu() const { return menu_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onRowChanged(int row);
    void onItemChanged(QListWidgetItem* item);
    void onMinutesChanged();
    void onRowDoubleClicked();
    void handleSelection(int row);
    void followFirstLineLink();
    void paneChanged();
    void stampRow(int row);
    void tickAndStamp(int row);
    void selectQuietly(int row);
    void showStatus(const QString& text);
    void flashStatus(const QString& text, int ms);
    void waitForScan();
    // The change to user.cds before the command says it is done; a failure is shown.
    bool storeChange();
    // The close step for the first listedRows rows of the list (all of them when negative).
    void closeRows(int listedRows);
    void extendOneDay();
    void skipNext();
    void deactivate();
    void pauseForPeriod();
    void deleteRecord();

    ScheduleTable& table_;
    AlertListRefs lists_;
    PlatformServices& services_;
    SoundControl& sound_;
    ReminderHooks hooks_;
    SnoozeRearm rearm_;

    QSpinBox* minutes_ = nullptr;           // SpinEdit1
    QLabel* status_ = nullptr;              // Label2
    QPushButton* snoozeButton_ = nullptr;   // SpeedButton1
    QPushButton* dismissButton_ = nullptr;  // SpeedButton2
    QListWidget* list_ = nullptr;           // CheckListBox1
    QPlainTextEdit* pane_ = nullptr;        // Memo1
    QPushButton* timeBar_ = nullptr;        // SpeedButton3
    QMenu* menu_ = nullptr;                 // PopupMenu1
    QAction* extendAction_ = nullptr;
    QAction* skipNextAction_ = nullptr;
    QAction* deactivateAction_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QTimer* riseTimer_ = nullptr;
    QPixmap picture_;

    std::string paneText_;       // the text pane's text as last set
    std::string selectionText_;  // the pane's text when the user last selected a row
    // Shutdown texts that already armed the countdown since the window rose.
    std::set<std::string> armedTexts_;
    std::string menuKey_;   // the record the menu was opened on
    int rowAtPress_ = -1;   // the selected row when a mouse button went down on the list
    bool filling_ = false;  // the list is being built; tick changes are not the user's
    bool waiting_ = false;  // a close is waiting for the scan
    bool closing_ = false;  // a close is handing the rows over
};

}  // namespace quillet
