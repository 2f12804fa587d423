// What the table file code shares inside data/: the SQLite handles, the layout's statements,
// the stored forms of dates and times, the messages, and the pieces of the saves that the
// start-up open and the whole-file writes take part in. Not for use outside data/: the rest of
// the program speaks to table files through table_files.h.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_value.h"
#include "data/atomic_file.h"
#include "data/schedule_record.h"
#include "data/schedule_table.h"

namespace quillet::tablesql {

namespace fs = std::filesystem;

// --- SQLite handles ---------------------------------------------------------------------------

struct Db {
    sqlite3* handle = nullptr;
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db() {
        if (handle) sqlite3_close_v2(handle);
    }
    std::string error() const { return handle ? sqlite3_errmsg(handle) : "out of memory"; }
    // Closes now so that a failure to finish writing is seen.
    int close() {
        const int rc = sqlite3_close(handle);
        if (rc == SQLITE_OK) handle = nullptr;
        return rc;
    }
};

struct Stmt {
    sqlite3_stmt* handle = nullptr;
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(handle); }
};

// --- the layout's statements ----------------------------------------------------------------

std::string Quoted(std::string_view name);
const std::string& SelectSql();  // the fourteen columns of every row, in rowid order
const std::string& InsertSql();
const std::string& ReplaceSql();  // one record at a given rowid (bound as the 15th value)
const std::string& SchemaSql();   // both tables of the layout and the field list

// The days each record's window was made with (see MadeDays), in a table of their own beside
// `schedule`, whose layout older copies of the program check and must find unchanged. One row
// per record key: the days and the window they belong to.
inline constexpr const char* kMadeDaysSchema =
    "CREATE TABLE made_days(\"标记\" TEXT PRIMARY KEY NOT NULL, \"开始日\" INTEGER NOT NULL, "
    "\"结束日\" INTEGER NOT NULL, \"开始日期\" TEXT NOT NULL, \"结束日期\" TEXT NOT NULL);";
inline constexpr const char* kMadeDaysInsert = "INSERT OR REPLACE INTO made_days VALUES(?,?,?,?,?)";
inline constexpr const char* kMadeDaysSelect =
    "SELECT \"标记\", \"开始日\", \"结束日\", \"开始日期\", \"结束日期\" FROM made_days";

// The UIDs of imported calendar events, per record key, in a table of their own for the same
// reason.
inline constexpr const char* kImportedSchema =
    "CREATE TABLE imported_events(\"标记\" TEXT PRIMARY KEY NOT NULL, uid TEXT NOT NULL);";
inline constexpr const char* kImportedInsert = "INSERT OR REPLACE INTO imported_events VALUES(?,?)";
inline constexpr const char* kImportedSelect = "SELECT \"标记\", uid FROM imported_events";

// The changes to single occurrences of recurring records and the ends of their series (see
// OccurrenceExceptions), per record key, in a table of their own for the same reason. Only a
// file that holds such a record has the table. One row per changed day (种类 "跳过" or "修改",
// the day the occurrence falls on by the rule) and one for the end (种类 "结束", its last day);
// the new day, time, subject and notes of a changed one are NULL where they stay as they are.
inline constexpr const char* kChangesSchema =
    "CREATE TABLE IF NOT EXISTS occurrence_changes(\"标记\" TEXT NOT NULL, \"种类\" TEXT NOT NULL, "
    "\"日期\" TEXT NOT NULL, \"新日期\" TEXT, \"新时间\" TEXT, \"主题\" TEXT, \"内容\" TEXT, "
    "PRIMARY KEY(\"标记\", \"种类\", \"日期\"));";
inline constexpr const char* kChangesInsert =
    "INSERT OR REPLACE INTO occurrence_changes VALUES(?,?,?,?,?,?,?)";
inline constexpr const char* kChangesSelect =
    "SELECT \"标记\", \"种类\", \"日期\", \"新日期\", \"新时间\", \"主题\", \"内容\" "
    "FROM occurrence_changes ORDER BY rowid";
inline constexpr const char* kChangesDelete = "DELETE FROM occurrence_changes WHERE \"标记\"=?";

// Whether the file has the table (table_changes.cpp, as the three below).
bool HasChangesTable(sqlite3* db);
// Adds the rows of one record's exceptions under key (the table must exist); false when SQLite
// fails.
bool PutChangeRows(sqlite3* db, const std::string& key, const OccurrenceExceptions& ex);
// Gives each record the exceptions kept for its key. A file without the table gives none; a row
// that does not read (a day that is not a date, a kind of row this copy does not know) is left
// out, the others are taken. Gives SQLITE_DONE, or the code of the read SQLite failed.
int ReadChangeRows(sqlite3* db, std::vector<ScheduleRecord>& records);

// The holiday rule (0 节假日照常, 1 节假日不提醒, 2 顺延到下一个工作日) and the 法定工作日 flag
// (0 or 1) of each record key whose record keeps either (RecordRules); the table is made only
// when some record does, so that other files stay what older copies write.
inline constexpr const char* kHolidayRulesSchema =
    "CREATE TABLE IF NOT EXISTS holiday_rules(\"标记\" TEXT PRIMARY KEY NOT NULL, "
    "\"规则\" INTEGER NOT NULL, \"法定工作日\" INTEGER NOT NULL);";
inline constexpr const char* kHolidayRulesInsert =
    "INSERT OR REPLACE INTO holiday_rules VALUES(?,?,?)";
inline constexpr const char* kHolidayRulesSelect =
    "SELECT \"标记\", \"规则\", \"法定工作日\" FROM holiday_rules";
inline constexpr const char* kHolidayRulesDelete = "DELETE FROM holiday_rules WHERE \"标记\"=?";

// The choices of lunar records, per record key, in a table of their own for the same reason:
// "闰月" the leap month (0 正月份, 1 闰月（无闰月的年份在正月份）, 2 两个都提醒), "缺日" a 30th in
// a 29-day month (0 提前到廿九, 1 这一年跳过), "三十" 1 when the record means the 30th also where
// its window stands on a short month's 29th. A record with the default choices has no row, and
// a file without such records has no table.
inline constexpr const char* kLunarChoicesSchema =
    "CREATE TABLE IF NOT EXISTS lunar_choices(\"标记\" TEXT PRIMARY KEY NOT NULL, "
    "\"闰月\" INTEGER NOT NULL, \"缺日\" INTEGER NOT NULL, \"三十\" INTEGER NOT NULL);";
inline constexpr const char* kLunarChoicesInsert =
    "INSERT OR REPLACE INTO lunar_choices VALUES(?,?,?,?)";
inline constexpr const char* kLunarChoicesSelect =
    "SELECT \"标记\", \"闰月\", \"缺日\", \"三十\" FROM lunar_choices";
inline constexpr const char* kLunarChoicesDelete = "DELETE FROM lunar_choices WHERE \"标记\"=?";

// A side table with one row per record key (holiday_rules, lunar_choices): its SQL, which
// records have a row there, and how a record's row is bound (the key first).
struct KeyedSideTable {
    const char* name;
    const char* schema;
    const char* insert;
    const char* remove;
    bool (*hasRow)(const ScheduleRecord&);
    void (*bindRow)(sqlite3_stmt*, const ScheduleRecord&);
};
extern const KeyedSideTable kHolidayRulesTable;
extern const KeyedSideTable kLunarChoicesTable;

// --- messages ---------------------------------------------------------------------------------

std::string Name(const fs::path& file);
FileResult ReadFail(const fs::path& file, const std::string& why);
FileResult WriteFail(const fs::path& file, const std::string& why);
// What went wrong in a write, in Chinese first, with SQLite's own text (and the system's,
// when a system call failed) after it.
std::string WriteReason(sqlite3* db, int rc);

// --- small reads ------------------------------------------------------------------------------

// One-row integer query; false when it cannot be prepared or gives no row.
bool PragmaInt(sqlite3* db, const char* sql, long long& value);
std::string ColumnText(sqlite3_stmt* st, int col);

// --- the journal of an interrupted save -----------------------------------------------------
// A save of changed records that was cut short (a crash, a kill) leaves SQLite's rollback
// journal beside the file, and the file may hold part of the new contents until the journal
// has been played back. Opening the file for writing is what lets SQLite play it back, so every
// reader and every whole-file writer does that first.
fs::path JournalOf(const fs::path& file);
FileResult RecoverInterruptedSave(const fs::path& file);

// --- stored forms -----------------------------------------------------------------------------

// "YYYY-MM-DD" and "hh:mm:ss" exactly.
std::optional<DateValue> StoredDate(std::string_view s);
std::optional<DateValue> StoredTime(std::string_view s);
// One column's text into its field (an empty text leaves the field empty). A date text that
// cannot be read gives day 0, as the loose date reader does.
void StoreColumn(ScheduleRecord& r, Field f, std::string_view text);
// The kept days of a made_days row; nothing for a row that keeps none (a date that does not
// read, a day outside 1..31).
std::optional<ScheduleRecord::KeptDays> KeptDaysOf(long long startDay, long long endDay,
                                                   std::optional<DateValue> start,
                                                   std::optional<DateValue> end);

void FormatStored(Field f, DateValue v, char* buf, size_t size);
// The stored texts of a record's dates, kept until the statement they are bound to has run.
using DateTexts = char[4][32];
// Binds the record's fields in their stored forms to the statement's columns 1 to 14.
void BindRecord(sqlite3_stmt* st, const ScheduleRecord& r, DateTexts& buf);

// A record's row of made_days; a record without a key, a window or kept days has none.
struct MadeDaysRow {
    const std::string* key = nullptr;
    MadeDays days;
    char start[32] = {}, end[32] = {};
};
bool MadeDaysOf(const ScheduleRecord& r, MadeDaysRow& row);
void BindMadeDays(sqlite3_stmt* st, const MadeDaysRow& row);

// Whether a record has a row of holiday_rules (a key, and a rule or 法定工作日), and its binding.
bool HasHolidayRow(const ScheduleRecord& r);
void BindHolidayRow(sqlite3_stmt* st, const ScheduleRecord& r);
// A lunar_choices row's values read into the choice; nothing for values no choice has.
std::optional<RecordLunarChoice> LunarChoiceOfRow(long long leap, long long missing,
                                                  long long thirtieth);
// Binds a record's choice (with its key) to the statement's columns 1 to 4.
void BindLunarChoice(sqlite3_stmt* st, const std::string& key, const RecordLunarChoice& choice);

// --- files on disk ----------------------------------------------------------------------------

// What tells one state of a file on disk from another: another file renamed into its place,
// or a write into it, changes one of these.
struct FileIdentity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long modifiedNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
FileIdentity IdentityOf(const fs::path& file);

// A free name for keeping a file aside: file.<tag>-YYYYMMDD-hhmmss, then with -2, -3, ...
fs::path AsideName(const fs::path& file, std::string_view tag, DateValue now);

// --- reads (table_read.cpp) -------------------------------------------------------------------

// Every record of the file, with its rowid when rowids is given. Fails on anything SQLite
// reports while the rows are read (a damaged page), and when the rows read are not the rows
// the table counts.
FileResult LoadRows(const fs::path& file, std::vector<ScheduleRecord>& records,
                    std::vector<sqlite3_int64>* rowids);

// What a read of a damaged file could still take: every row SQLite reads, found by rowid
// ranges around the damage.
struct Salvage {
    std::vector<ScheduleRecord> records;
    size_t lost = 0;          // rowids between readable rows that could not be read
    bool lostAtEnd = false;   // rows past the last readable one could not be counted
    bool layoutRead = false;  // the layout itself read (else nothing was taken)
};
Salvage SalvageRows(const fs::path& file);

// --- saves (table_save.cpp) -----------------------------------------------------------------

// Remembers that file holds the table's records at the rowids given (1, 2, ... when none are),
// the file being as identity says; Forget drops what was remembered. Both lock.
void RememberSaved(const fs::path& file, const ScheduleTable& table,
                   const std::vector<sqlite3_int64>* rowids, FileIdentity identity);
void ForgetSaved(const fs::path& file);
// The whole table as a new file, after playing back what an interrupted save left.
FileResult WriteWhole(const fs::path& file, const ScheduleTable& table);

// The last guard of every write: a table that holds fewer records than it was read with, less
// the records deleted since, has lost records no command of the user's removed; it is never
// written over a file. Gives the refusal, or success.
FileResult GuardShrink(const fs::path& file, const ScheduleTable& table);
// The rule itself: records now, records when assigned, deletions since.
FileResult GuardShrink(const fs::path& file, size_t records, size_t assigned, size_t deleted);

}  // namespace quillet::tablesql
