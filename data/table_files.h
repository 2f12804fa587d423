// The schedule table files beside the program: user.cds (the schedule), user_bak.cds (its
// backup) and field_load.cds (the empty template that fixes the layout). Reading is in
// table_read.cpp, the saves of changed rows in table_save.cpp, whole-file writes in
// table_write.cpp, the program's moments (start-up, rescue, save_size) in table_startup.cpp. All
// three are SQLite databases of one layout: a table `schedule` with the fourteen fields as text
// columns in field order, rows in stored order, and a table `fields` (name, type, width). A write
// either replaces the whole file atomically or, for the saves of user.cds while the file is the one
// the program last wrote or read, changes only the rows that differ in one journalled SQLite
// transaction; either way a crash leaves the old contents or the new, and a failed write leaves
// the old file and the table in memory as they were and reports why. No write puts a table
// that lost records (fewer than it was read with, less the records deleted since) over a file.
// Nothing here throws.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "data/atomic_file.h"
#include "data/schedule_table.h"

namespace quillet {

inline constexpr std::string_view kUserFileName = "user.cds";
inline constexpr std::string_view kBackupFileName = "user_bak.cds";
inline constexpr std::string_view kTemplateFileName = "field_load.cds";

// The three file names in one program folder (the folder is the shell's choice).
class TableFiles {
  public:
    explicit TableFiles(std::filesystem::path programFolder) : folder_(std::move(programFolder)) {}
    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path user() const { return folder_ / kUserFileName; }
    std::filesystem::path backup() const { return folder_ / kBackupFileName; }
    std::filesystem::path templ() const { return folder_ / kTemplateFileName; }

  private:
    std::filesystem::path folder_;
};

// --- single files ----------------------------------------------------------------------------

// Reads every record of a table file in stored order through SQLite, after proving its layout
// (both tables, the fourteen columns in order, the field list) and that it is complete. Any
// error SQLite reports while the rows are read (a damaged page) fails the read: a damaged file
// never reads as a shorter table. A date text that cannot be read gives day 0, as the loose
// date reader does. (table_read.cpp)
FileResult LoadTableFile(const std::filesystem::path& file, std::vector<ScheduleRecord>& records);
// Proves the layout only (the template check).
FileResult CheckTableFile(const std::filesystem::path& file);
// Writes the stored records of the table (an edit in progress is not included) as a complete
// new file replacing file. Reads and whole writes first play back the journal of a save of
// changed records that was cut short.
FileResult WriteTableFile(const std::filesystem::path& file, const ScheduleTable& table);
// An empty table file: the template, or an empty user.cds.
FileResult WriteEmptyTableFile(const std::filesystem::path& file);
// Closes the table (empties it) and loads it afresh from the template: the layout check of
// the template, then no records. On failure the table is left empty.
FileResult LoadTemplate(const std::filesystem::path& templateFile, ScheduleTable& table);

// --- the program's moments -----------------------------------------------------------------

enum class OpenOutcome {
    Opened,        // from user.cds
    OpenedBackup,  // user.cds was missing; opened from user_bak.cds
    Repaired,      // user.cds could not be read: kept aside, replaced by a copy of the backup
    NewerBackup,   // the backup was newer and held other records; it was chosen (see below)
    Salvaged,      // neither file read whole: the rows that still read were taken into a new
                   // user.cds, the damaged files kept aside (see message)
    NoFiles,       // neither file exists: start-up goes no further
    Failed,        // nothing readable (or the repair could not be done); nothing was changed
};

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Failed;
    std::string message;              // NoFiles, Failed: names the files and why; Repaired:
                                      // why user.cds could not be read; Salvaged: that, what
                                      // was recovered and lost, and where the files went
    std::filesystem::path keptAside;  // Repaired, NewerBackup: where the old user.cds went;
                                      // a newer backup turned down: where its copy went
    std::string backupTime;           // Repaired: when the backup it came from was written
    size_t recovered = 0;             // Salvaged: the records taken
    size_t lost = 0;                  // Salvaged: the records that could not be read
    bool lostUncounted = false;       // Salvaged: and more past the last readable one
    bool ok() const {
        return outcome == OpenOutcome::Opened || outcome == OpenOutcome::OpenedBackup ||
               outcome == OpenOutcome::Repaired || outcome == OpenOutcome::NewerBackup ||
               outcome == OpenOutcome::Salvaged;
    }
};

// A user.cds that is readable but older than a backup holding other records: a save of
// user.cds that failed or was cut short after the backup was written.
struct NewerBackupFound {
    std::filesystem::path user, backup;
    std::string userTime, backupTime;   // when each was written
    std::filesystem::path userAside;    // where user.cds goes when the backup is chosen
    std::filesystem::path backupAside;  // where a copy of the backup goes when it is not
};
// Answers whether the newer backup should replace user.cds.
using ChooseNewerBackup = std::function<bool(const NewerBackupFound&)>;

// The start-up open: user.cds if it exists, else user_bak.cds; a user.cds that cannot be read
// is renamed to user.cds.damaged-YYYYMMDD-hhmmss (from clock.now()) and replaced by a copy of
// a readable backup. The table remembers the file it came from. On NoFiles and Failed the
// table is left empty and no file is touched.
// When the backup is newer than user.cds and holds other records, choose is asked: yes keeps
// user.cds aside (user.cds.older-...) and opens a copy of the backup in its place; no (or no
// choose) opens user.cds and keeps a copy of the backup (user_bak.cds.newer-...), since the
// next backup write would overwrite it. Nothing is lost either way.
// When neither file reads whole, every row SQLite can still read is salvaged (Salvaged).
// (table_startup.cpp, like the rescue file and save_size below)
OpenResult OpenScheduleAtStartup(ScheduleTable& table, const TableFiles& files, const Clock& clock,
                                 const ChooseNewerBackup& choose = {});

// --- the rescue file ------------------------------------------------------------------------
// When user.cds cannot be written at the end, the table goes to a rescue file in another
// folder (the per-user data folder), user.cds.rescue-YYYYMMDD-hhmmss, offered at the next start.

// Writes the table to a new rescue file in folder (made when missing); where it went in path.
FileResult WriteRescueFile(const ScheduleTable& table, const std::filesystem::path& folder,
                           const Clock& clock, std::filesystem::path& path);
// The rescue files waiting in folder, oldest first.
std::vector<std::filesystem::path> FindRescueFiles(const std::filesystem::path& folder);
// Takes a rescue file in: user.cds is kept aside (user.cds.replaced-...), the rescue file
// becomes user.cds, the table is loaded from it and the rescue file is removed. On failure
// nothing has changed.
FileResult RestoreRescueFile(ScheduleTable& table, const TableFiles& files,
                             const std::filesystem::path& rescue, const Clock& clock,
                             std::filesystem::path& keptAside);
// Marks a rescue file the user turned down (<name>.kept), so that it is not offered again.
FileResult KeepRescueFile(const std::filesystem::path& rescue, std::filesystem::path& kept);

// save_size: re-writes user.cds through a staging copy made from the template, then reloads the
// table from it and returns to the record that was current (by key). When the template cannot
// be loaded, wait(500) is called (the windows pass PumpDelay; nothing waits when empty) and it
// is tried once more. On any failure the table and user.cds stay as they were.
FileResult save_size(ScheduleTable& table, const TableFiles& files, const Clock& clock,
                     const std::function<void(int ms)>& wait = {});

// save_size in three steps, for a caller that writes the file off the table's thread:
// BeginSaveSize copies the table through the template (on the table's thread; nothing when the
// template cannot be loaded, with result saying why), WriteSaveSize writes the copy to user.cds
// and reads the file back (any thread), EndSaveSize takes what was read back into the table (on
// the table's thread) and returns true, or leaves a table that changed since its copy as it is
// and returns false (the next save then writes the file whole). In a row they are save_size.
struct SaveSizeJob;
std::shared_ptr<SaveSizeJob> BeginSaveSize(ScheduleTable& table, const TableFiles& files,
                                           const Clock& clock, FileResult& result,
                                           const std::function<void(int ms)>& wait = {});
FileResult WriteSaveSize(SaveSizeJob& job);
bool EndSaveSize(ScheduleTable& table, SaveSizeJob& job);

// The whole table to user_bak.cds (after an add or modify, a month-list delete, a close).
FileResult SaveToBackup(const ScheduleTable& table, const TableFiles& files);
// The table to user.cds (after every command, every roll-forward pass, at program end): the
// records that changed since the file was last written or read, or the whole table when the
// file is not the one remembered (changed by someone else, a new file, an older layout) or
// most of the table changed. Nothing is written when nothing changed.
FileResult SaveDirect(const ScheduleTable& table, const TableFiles& files);
// How many rows SaveDirect would write now: 0 when nothing changed since the last save, the
// whole table's count when it would write the whole file. Costs one walk over the table.
size_t PendingSaveRows(const ScheduleTable& table, const TableFiles& files);
// The close-time write-back to the file the table was opened from, the same way.
FileResult SaveToOwnFile(const ScheduleTable& table);

// copyto3 with the template: loads the DisplayTable from field_load.cds (its error is passed
// on, leaving the display table empty), then fills it from the ScheduleTable.
FileResult copyto3(ScheduleTable& schedule, DisplayTable& display, const TableFiles& files,
                   DateValue now);

}  // namespace quillet
