// The schedule table files beside the program: user.cds (the schedule), user_bak.cds (its
// backup) and field_load.cds (the empty template that fixes the layout). All three are SQLite
// databases of one layout: a table `schedule` with the fourteen fields as text columns in
// field order, rows in stored order, and a table `fields` (name, type, width). A write either
// replaces the whole file atomically or, for the saves of user.cds while the file is the one
// the program last wrote or read, changes only the rows that differ in one journalled SQLite
// transaction; either way a crash leaves the old contents or the new, and a failed write leaves
// the old file and the table in memory as they were and reports why. Nothing here throws.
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

// Reads every record of a table file in stored order, after proving its layout (both tables,
// the fourteen columns in order, the field list) and that it is complete. A date text that
// cannot be read gives day 0, as the loose date reader does.
FileResult LoadTableFile(const std::filesystem::path& file, std::vector<ScheduleRecord>& records);
// The same from the bytes of a whole table file in memory (name is used in messages only),
// read where they are and never written. Bytes that change while they are read (a mapped
// file written into meanwhile) give no harm but no trustworthy records either: the caller
// reads them again (MappedFile::unchanged). The rows are decoded from the file's pages
// directly where the file allows it, else read through SQLite; fromPages (when given) tells
// which.
FileResult LoadTableImage(std::string_view bytes, const std::filesystem::path& name,
                          std::vector<ScheduleRecord>& records, bool* fromPages = nullptr);
// The records of a whole table file's bytes in memory for one pass over them (vqcal agenda):
// a large table is never held as records. visit hands every record over once, in parts on
// several threads, each made in a room of its part's own that the next row takes over; a
// record asked for after that (record) is made again from its row. The bytes are read where
// they are and never written; the caller keeps them as long as the records. Where the pages
// cannot be walked so (a file another program wrote in its own way, a damaged one), the rows
// are read once as LoadTableImage reads them and handed over from there: either way the
// records are exactly LoadTableImage's, without their imported UIDs.
class ImageRecords {
  public:
    ImageRecords();
    ~ImageRecords();
    ImageRecords(const ImageRecords&) = delete;
    ImageRecords& operator=(const ImageRecords&) = delete;

    // Proves the layout and finds the rows (name is used in messages only).
    FileResult open(std::string_view bytes, const std::filesystem::path& name);
    size_t size() const;
    // each(part, index, record) for every record, from several threads at once, each part
    // (a number below kMostParts) on one thread at a time; sized(count) before, with the
    // count of records (size()). The records may be handed over again, after sized() again,
    // perhaps with another count (the rows then had to be read another way, which may find
    // other rows in a damaged file): the last count and the last record given for an index
    // hold. Fails when the rows, read that other way, prove the file damaged.
    static constexpr size_t kMostParts = 8;
    FileResult visit(
        const std::function<void(size_t count)>& sized,
        const std::function<void(size_t part, size_t index, const ScheduleRecord& record)>& each);
    // The record at index, after visit, from any thread; it stays until the records go.
    // Nothing when its row no longer reads (its bytes were changed meanwhile).
    const ScheduleRecord* record(size_t index);
    // The record at index, after visit, made into into (whose room it takes over: a record
    // reused for one index after another); false when its row no longer reads. From any
    // thread, each with its own into.
    bool make(size_t index, ScheduleRecord& into) const;
    // Whether the rows were read from the pages themselves (else through SQLite).
    bool fromPages() const;

  private:
    struct Pages;
    std::unique_ptr<Pages> pages_;
    std::vector<ScheduleRecord> records_;  // the records read whole, when the pages are not
};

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
    NoFiles,       // neither file exists: start-up goes no further
    Failed,        // nothing readable (or the repair could not be done); nothing was changed
};

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Failed;
    std::string message;              // NoFiles, Failed: names the files and why; Repaired:
                                      // why user.cds could not be read
    std::filesystem::path keptAside;  // Repaired, NewerBackup: where the old user.cds went;
                                      // a newer backup turned down: where its copy went
    std::string backupTime;           // Repaired: when the backup it came from was written
    bool ok() const {
        return outcome == OpenOutcome::Opened || outcome == OpenOutcome::OpenedBackup ||
               outcome == OpenOutcome::Repaired || outcome == OpenOutcome::NewerBackup;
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
