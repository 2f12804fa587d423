#include "shell/store.h"

#include "engine/alert_memory.h"
#include "engine/missed_while_away.h"
#include "engine/record_roll.h"
#include "engine/reminder_scan.h"
#include "shell/program_state.h"

namespace quillet::shell {

namespace {
TableWriter UserFileWriter(ProgramState& state) {
    return [files = state.tableFiles()](ScheduleTable& table) -> std::optional<std::string> {
        const FileResult r = quillet::SaveDirect(table, files);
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
    return Report(save_size(state.schedule, state.tableFiles(), state.clock,
                            [&state](int ms) { state.services.pumpDelay(ms); }),
                  error);
}

bool SaveDirect(ProgramState& state, std::string& error) {
    return Report(quillet::SaveDirect(state.schedule, state.tableFiles()), error);
}

bool SaveBackup(ProgramState& state, std::string& error) {
    return Report(SaveToBackup(state.schedule, state.tableFiles()), error);
}

void CloseSchedule(ProgramState& state) {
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

bool RememberAlerts(ProgramState& state, std::string& error) {
    AlertMemory memory;
    memory.lastScan = state.scanClock.latest();
    memory.snoozes = SnoozesToCome(state.snoozed);
    const FileResult r = SaveAlertMemory(state.file(kAlertMemoryFile), memory);
    return Report(r, error);
}

}  // namespace quillet::shell
