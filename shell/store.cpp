#include "shell/store.h"

#include "engine/alert_memory.h"
#include "engine/missed_while_away.h"
#include "engine/record_roll.h"
#include "engine/reminder_scan.h"
#include "platform/memory_release.h"
#include "shell/background_write.h"
#include "shell/program_state.h"
#include "shell/user_file_mark.h"

namespace quillet::shell {

namespace {
// After a save of the table into user.cds: what the file now holds, or nothing after a
// failure (the file may hold an older table, or be cut short with its journal beside it).
void MarkUserFile(ProgramState& state, bool saved) {
    state.userFile.reset();
    if (!saved) return;
    if (const auto file = StateOf(state.tableFiles().user()))
        state.userFile = UserFileMark{state.schedule.lastChange(), *file};
}
// A save of user.cds that waits for a scan tick's save still on its way, so that the file
// always ends with the latest table.
void FinishTableSave(ProgramState& state) {
    if (state.tableSave) state.tableSave->finish();
}
// The scan's writer. A save that would write many rows (a catch-up roll after days away, a
// first roll of a large table) is made from a copy of the table on a worker thread, so that
// the tick does not hold the window while the disk works; a failure is said when it is known.
TableWriter UserFileWriter(ProgramState& state) {
    return [&state](ScheduleTable& table) -> std::optional<std::string> {
        FinishTableSave(state);
        if (state.tableSave && &table == &state.schedule &&
            PendingSaveRows(table, state.tableFiles()) >= kRowsSavedInBackground) {
            auto copy = std::make_shared<const ScheduleTable>(table);
            const TableFiles files = state.tableFiles();
            // Until the copy is on disk user.cds is not the table: no backup is copied from it.
            state.userFile.reset();
            state.tableSave->start(
                [copy, files] {
                    const FileResult r = quillet::SaveDirect(*copy, files);
                    return r ? std::string() : r.message;
                },
                [&state, change = copy->lastChange(), user = files.user()] {
                    if (const auto file = StateOf(user))
                        state.userFile = UserFileMark{change, *file};
                    // The copy and the save's page cache are freed by now.
                    ReleaseIdleMemory();
                });
            return std::nullopt;
        }
        const FileResult r = quillet::SaveDirect(table, state.tableFiles());
        if (&table == &state.schedule) MarkUserFile(state, r.ok);
        if (r) return std::nullopt;
        return r.message;
    };
}
bool Report(const FileResult& r, std::string& error) {
    if (!r) error = r.message;
    return r.ok;
}
}  // namespace

quillet::OpenResult OpenScheduleAtStart(ProgramState& state,
                                        const quillet::ChooseNewerBackup& choose) {
    return OpenScheduleAtStartup(state.schedule, state.tableFiles(), state.clock, choose);
}

bool SaveSize(ProgramState& state, std::string& error) {
    FinishTableSave(state);
    const FileResult r = save_size(state.schedule, state.tableFiles(), state.clock,
                                   [&state](int ms) { state.services.pumpDelay(ms); });
    MarkUserFile(state, r.ok);
    return Report(r, error);
}

void SaveSizeThen(ProgramState& state,
                  std::function<void(bool ok, const std::string& error)> done) {
    FinishTableSave(state);
    if (!state.tableSave || state.schedule.recordCount() < kRowsSavedInBackground) {
        std::string error;
        const bool ok = SaveSize(state, error);
        done(ok, error);
        return;
    }
    FileResult begun;
    const std::shared_ptr<SaveSizeJob> job =
        BeginSaveSize(state.schedule, state.tableFiles(), state.clock, begun,
                      [&state](int ms) { state.services.pumpDelay(ms); });
    if (!job) {
        MarkUserFile(state, false);
        done(false, begun.message);
        return;
    }
    // Until the copy is on disk user.cds is not the table: no backup is copied from it.
    state.userFile.reset();
    auto failed = std::make_shared<std::string>();
    state.tableSave->start(
        [job, failed] {
            if (const FileResult r = WriteSaveSize(*job); !r) *failed = r.message;
            return std::string();  // told through done, as a save_size failure is
        },
        [&state, job, failed, done = std::move(done)] {
            const bool ok = failed->empty();
            if (ok && EndSaveSize(state.schedule, *job)) MarkUserFile(state, true);
            if (!ok) MarkUserFile(state, false);
            ReleaseIdleMemory();
            done(ok, *failed);
        });
}

void WhenTableSaved(ProgramState& state, std::function<void()> then) {
    if (state.tableSave)
        state.tableSave->whenDone(std::move(then));
    else
        then();
}

bool SaveDirect(ProgramState& state, std::string& error) {
    FinishTableSave(state);
    const FileResult r = quillet::SaveDirect(state.schedule, state.tableFiles());
    MarkUserFile(state, r.ok);
    return Report(r, error);
}

void CloseSchedule(ProgramState& state) {
    FinishTableSave(state);
    state.userFile.reset();
    SaveToOwnFile(state.schedule);
    state.schedule.clear();
}

bool RollForward(ProgramState& state, DateValue now, std::string& error) {
    const CycResult r = CatchUpRoll(state.schedule, state.scanClock.rollDay(now), now,
                                    state.lunarYears, UserFileWriter(state));
    if (r.saveError) error = *r.saveError;
    return !r.saveError;
}

bool ScanForDueRecords(ProgramState& state, std::string& error,
                       std::optional<std::string>* timeBarText, bool* wrote) {
    const ScanResult r = Scan(state.schedule, state.clock, state.lunarYears, state.pauseAll.on(),
                              state.pending, UserFileWriter(state), state.scanClock);
    if (timeBarText) *timeBarText = r.due.reminderTimeText;
    if (wrote) *wrote = r.roll.has_value();
    if (r.roll && r.roll->saveError) {
        error = *r.roll->saveError;
        return false;
    }
    return true;
}

void RestoreAlertMemory(ProgramState& state, std::string& error) {
    const DateValue now = state.clock.now();
    const AlertMemoryLoad load = LoadAlertMemory(state.file(kAlertMemoryFile), now);
    if (load.damaged) error = load.message;
    state.scanClock = ScanClock(load.memory.lastScan);
    // Before the start-up roll, while the windows stand where the last run left them.
    state.missedWhileAway.clear();
    if (load.memory.lastScan)
        state.missedWhileAway =
            MissedWhileAway(state.schedule, *load.memory.lastScan, now, state.lunarYears);
    RearmSnoozes(load.memory, state.schedule, now, state.snoozed, state.pending);
}

AlertMemory AlertMemoryNow(const ProgramState& state) {
    AlertMemory memory;
    memory.lastScan = state.scanClock.latest();
    memory.snoozes = SnoozesToCome(state.snoozed);
    return memory;
}

bool RememberAlerts(ProgramState& state, std::string& error) {
    const FileResult r = SaveAlertMemory(state.file(kAlertMemoryFile), AlertMemoryNow(state));
    return Report(r, error);
}

}  // namespace quillet::shell
