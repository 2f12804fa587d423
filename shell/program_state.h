// ProgramState: everything the running program holds, owned by the shell and created before
// the windows: the program folder, the three tables, the settings, the lunar year list, the
// alert lists and the scan's busy flag, the clock and the platform services. Each window gets
// references to the pieces it needs; no window owns data of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "calendar/lunar_year_list.h"
#include "core/clock.h"
#include "data/schedule_table.h"
#include "data/settings.h"
#include "data/table_files.h"
#include "engine/alert_lists.h"
#include "engine/missed_while_away.h"
#include "engine/pause.h"
#include "engine/reminder_scan.h"
#include "platform/services.h"
#include "shell/settings_values.h"
#include "shell/user_file_mark.h"
#include "sync/sync_service.h"

namespace quillet::shell {

class BackgroundWrite;

struct ProgramState {
    ProgramState(PlatformServices& services, std::filesystem::path executablePath)
        : services(services), clock(services.clock), exePath(std::move(executablePath)) {}

    PlatformServices& services;
    Clock& clock;

    // The executable as started, its folder, and the program folder with every data file
    // (the same folder unless the installation is read-only).
    std::filesystem::path exePath;
    std::filesystem::path exeFolder;
    std::filesystem::path folder;
    bool perUserFolder = false;
    // Where a table that could not be saved at the end goes, and is looked for at start-up.
    std::filesystem::path rescueFolder;
    std::string exeName;  // "vq", "newvq", ... (lower case, no suffix)

    ScheduleTable schedule;
    DisplayTable display;
    StagingTable staging;
    SettingsValues settings;
    std::unique_ptr<SettingsFile> settingsFile;  // vq.ini, bound at start-up
    LunarYearList lunarYears;

    // The alert lists and the scan's busy mark; the pause-all switch (not saved).
    PendingAlerts pending;
    SnoozeList snoozed;
    RemindedList reminded;
    ScanBusy scanBusy;
    PauseAllSwitch pauseAll;
    // The latest moment scanned (also from the last run's memory file), and what fell due
    // while the program was not running, found at start-up and shown at the first scan.
    ScanClock scanClock;
    std::vector<MissedOccurrence> missedWhileAway;

    // What user.cds held after the last save that took the whole table (none after a failed
    // one): while it still holds, the backup is a copy of user.cds.
    std::optional<UserFileMark> userFile;
    // Where a scan tick's large save of user.cds runs, off the interface thread (none: every
    // save is made at once). Every other save of user.cds waits for it first.
    std::shared_ptr<BackgroundWrite> tableSave;
    // Makes the calendar sync's service; empty: the real one (tests put a fake here).
    std::function<std::unique_ptr<SyncService>(SyncHost)> makeSyncService;

    TableFiles tableFiles() const { return TableFiles(folder); }

    std::filesystem::path file(std::string_view name) const {
        return folder / std::filesystem::path(std::string(name));
    }
    std::filesystem::path downFile(std::string_view name) const;
};

// The official days off and worked days put in force: the shipped years with the program
// folder's vqdown/holidays/ and the data folder's over them. What to say: the files refused,
// and at start (from 1 December) that the coming year's arrangement is not known; "" for none.
std::string LoadHolidaysInForce(const ProgramState& state, bool atStart);

}  // namespace quillet::shell
