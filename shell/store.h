// The shell's calls into the data and engine layers, gathered in one place: opening the
// schedule at start-up, the saves of the closing moments, the settings file, the roll-forward
// and the reminder scan. Every function reports failure instead of throwing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/date_value.h"
#include "data/table_files.h"
#include "engine/alert_memory.h"

namespace quillet::shell {

struct ProgramState;

// A scan tick that would write at least this many rows of user.cds writes them from a copy of
// the table on a worker thread (ProgramState::tableSave), not on the interface thread.
inline constexpr size_t kRowsSavedInBackground = 1000;

// user.cds, else user_bak.cds, repaired from the backup when damaged; choose decides about a
// newer backup with other records.
quillet::OpenResult OpenScheduleAtStart(ProgramState& state,
                                        const quillet::ChooseNewerBackup& choose = {});
// save_size: user.cds rewritten through the template, the table reloaded from it.
bool SaveSize(ProgramState& state, std::string& error);
// save_size for a table of kRowsSavedInBackground records or more: the copy through the template
// here, the write and the read-back on the worker of ProgramState::tableSave; done(ok, error)
// runs on the interface thread when it is over (at once for a smaller table, which is saved as
// SaveSize does). A table changed meanwhile keeps its records and is written whole next time.
void SaveSizeThen(ProgramState& state, std::function<void(bool ok, const std::string& error)> done);
// Runs then once a save of user.cds still on its way is over (at once when none is).
void WhenTableSaved(ProgramState& state, std::function<void()> then);
// The table straight to user.cds (the records that changed, in place). The backup goes
// through the main window's BackupWriter.
bool SaveDirect(ProgramState& state, std::string& error);
// The end of the table: written back to the file it was opened from.
void CloseSchedule(ProgramState& state);

// vq.ini: every key into the settings values (defaults for missing or unreadable ones), the
// general save and the view-filter save, and the autorun key read on its own. LoadSettings
// gives why the file could not be read ("" when it was, or is not there).
std::string LoadSettings(ProgramState& state);
bool SaveGeneralSettings(ProgramState& state, std::string& error);
bool SaveViewFilterSettings(ProgramState& state, std::string& error);
bool ReadAutorunSetting(ProgramState& state);

// cyc: every record rolled to the day, then user.cds written. The start-up roll: the moment
// now, the day as the scan clock has it (never behind the last run's last scan by up to a day).
bool RollForward(ProgramState& state, DateValue now, std::string& error);

// The memory file of the snoozes and the last scan: read at start-up (a damaged file kept
// aside, its message in error), the snoozes re-armed, the last scan taken into the scan clock
// and what was missed while away listed into state.missedWhileAway; and written again.
void RestoreAlertMemory(ProgramState& state, std::string& error);
bool RememberAlerts(ProgramState& state, std::string& error);
// What RememberAlerts writes, for a write elsewhere (SaveAlertMemory).
AlertMemory AlertMemoryNow(const ProgramState& state);
// The first half of a scan tick: unless paused, roll forward and queue the due records.
// timeBarText receives the reminder window's "提醒时间: ..." when anything was queued; wrote
// tells whether user.cds was written (or tried), which a paused scan does not do.
bool ScanForDueRecords(ProgramState& state, std::string& error,
                       std::optional<std::string>* timeBarText = nullptr, bool* wrote = nullptr);

}  // namespace quillet::shell
