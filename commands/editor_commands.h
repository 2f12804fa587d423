// The item editor's commands on the ScheduleTable: Add, Modify, Clear and Load (xg), with the
// one-second gate (EditorReady), the scan's busy mark, the record key and the backup write.
// Plain C++ over the table and the model; the page supplies the few visual effects through
// EditorView, and the main window its matters through EditorEnvironment.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "calendar/lunar_year_list.h"
#include "commands/editor_model.h"
#include "engine/alert_lists.h"
#include "platform/services.h"

namespace quillet {
class ScheduleTable;
}  // namespace quillet

namespace quillet::editor {

// The reserved text for "no record loaded".
inline constexpr std::string_view kNoEditorKey = "xx@@xx@";

// What the editor needs from the program.
struct EditorEnvironment {
    ScheduleTable& table;
    const LunarYearList& lunar;
    // Clock, message boxes, PumpDelay.
    PlatformServices& services;
    // ScanBusy: set while a scan tick runs.
    const ScanBusy& scanBusy;
    // Restarts the scan timer with 5000 ms, so the next scan comes five seconds after a change.
    std::function<void()> restartScanTimer;
    // Writes the table to user_bak.cds; an error text when that fails, "" otherwise.
    std::function<std::string()> saveBackup;
    // Main-window matters; each may be left empty.
    std::function<void()> showEditorPage;
    std::function<void(DateValue endDate)> refreshViews;  // the visible month page / day agenda
    std::function<void()> raiseReminderWindow;
    // "【声音】": the shared open dialog; unset, the editor asks the dialogs itself.
    std::function<std::optional<std::string>()> chooseSoundFile;
    // Writes the table to user.cds; an error text when that fails, "" otherwise. Every command
    // that changes the table has it there before it reports success: a program that ends
    // before the next scan tick would otherwise take the change with it.
    std::function<std::string()> saveSchedule;

    const Clock& clock() const { return services.clock; }
    Dialogs& dialogs() const { return services.dialogs; }
    void pumpDelay(int ms) const {
        if (services.pumpDelay) services.pumpDelay(ms);
    }
    // Waits in 300 ms steps while a scan tick runs.
    void waitForScan() const {
        while (scanBusy && services.pumpDelay) services.pumpDelay(300);
    }
    // A change to user.cds (saveSchedule); a failure is shown. False when it failed.
    bool storeChange() const;
};

// The visual effects of the commands.
class EditorView {
  public:
    virtual ~EditorView() = default;
    virtual void showState() = 0;     // the model changed: show it
    virtual void showBusy() = 0;      // "程序繁忙" for 300 ms
    virtual void showAdded() = 0;     // "添加成功" for 1000 ms
    virtual void showModified() = 0;  // "修改成功" for 1000 ms
    virtual void armGate() = 0;       // start the 1000 ms timer that calls gateElapsed()
    virtual void focusSubject() = 0;
};

class EditorCommands {
  public:
    EditorCommands(EditorEnvironment& env, EditorModel& model, EditorView& view);

    void add();
    void modify();
    void clear();
    // Load (xg) from the table's current record.
    void load();
    // Quick add (appendh / appendh2): Clear, the dates day - daysBefore to day, with noon the
    // time 12:00:00 from the slider, and the focus in the subject. Nothing is stored.
    void prepareForDay(DateValue day, int daysBefore, bool noon);
    // "添加今天日程" of the mini calendar: Clear, the time slider moved minutes later (at most
    // to its end, 23:59), both dates today, the focus in the subject. Nothing is stored.
    void prepareForTodayLater(int minutes);
    // Ticks or unticks "农历" as a click would (quick add of lunar records).
    void setLunarBox(bool ticked);

    // The gate's timer fired: the next add or modify may run.
    void gateElapsed() { ready_ = true; }
    bool ready() const { return ready_; }
    const std::string& editorKey() const { return editorKey_; }

  private:
    bool passesChecks(EditorCommand command);
    bool takeGate();
    void waitForScan();
    // Writes the editor into the table's current record (in edit mode) and posts it.
    bool writeCurrent();
    void placeDatesFor(const std::string& daily, const std::string& weekly);
    void saveBackup();

    EditorEnvironment& env_;
    EditorModel& model_;
    EditorView& view_;
    std::string editorKey_ = std::string(kNoEditorKey);
    bool ready_ = true;
};

}  // namespace quillet::editor
