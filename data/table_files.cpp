#include "data/table_files.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "core/date_value.h"
#include "core/gb18030.h"
#include "core/in_parts.h"
#include "core/large_buffer.h"
#include "core/regular_file.h"
#include "data/table_pages.h"
#include "data/utf8.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

// --- small SQLite wrappers -------------------------------------------------------------------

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

std::string Quoted(std::string_view name) {
    // The names are the program's own constants; quoting keeps the Chinese names valid
    // identifiers.
    return "\"" + std::string(name) + "\"";
}

const std::string& SelectSql() {
    static const std::string sql = [] {
        std::string s = "SELECT ";
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (i) s += ',';
            s += Quoted(kFields[i].name);
        }
        return s + " FROM schedule ORDER BY rowid";
    }();
    return sql;
}

const std::string& InsertSql() {
    static const std::string sql = [] {
        std::string s = "INSERT INTO schedule VALUES(";
        for (size_t i = 0; i < kFieldCount; ++i) s += i ? ",?" : "?";
        return s + ")";
    }();
    return sql;
}

// Writes one record at a given rowid: a changed record in its place, a new one after the last.
const std::string& ReplaceSql() {
    static const std::string sql = [] {
        std::string s = "INSERT OR REPLACE INTO schedule(";
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (i) s += ',';
            s += Quoted(kFields[i].name);
        }
        s += ",rowid) VALUES(";
        for (size_t i = 0; i <= kFieldCount; ++i) s += i ? ",?" : "?";
        return s + ")";
    }();
    return sql;
}

// The statements that make the two tables of the layout, as the files keep them.
constexpr std::string_view kFieldsTableSql =
    "CREATE TABLE fields(name TEXT NOT NULL, type TEXT NOT NULL, width INTEGER NOT NULL)";
const std::string& ScheduleTableSql() {
    static const std::string sql = [] {
        std::string s = "CREATE TABLE schedule(";
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (i) s += ", ";
            s += Quoted(kFields[i].name) + " TEXT NOT NULL DEFAULT ''";
        }
        return s + ")";
    }();
    return sql;
}

const std::string& SchemaSql() {
    static const std::string sql = [] {
        std::string s = std::string(kFieldsTableSql) + ";" + ScheduleTableSql() + ";";
        for (const FieldInfo& f : kFields) {
            s += "INSERT INTO fields VALUES('" + std::string(f.name) + "','" +
                 std::string(f.typeName) + "'," + std::to_string(f.width) + ");";
        }
        return s;
    }();
    return sql;
}

// The days each record's window was made with (see MadeDays), in a table of their own beside
// `schedule`, whose layout older copies of the program check and must find unchanged. One row
// per record key: the days and the window they belong to.
constexpr const char* kMadeDaysSchema =
    "CREATE TABLE made_days(\"标记\" TEXT PRIMARY KEY NOT NULL, \"开始日\" INTEGER NOT NULL, "
    "\"结束日\" INTEGER NOT NULL, \"开始日期\" TEXT NOT NULL, \"结束日期\" TEXT NOT NULL);";
constexpr const char* kMadeDaysInsert = "INSERT OR REPLACE INTO made_days VALUES(?,?,?,?,?)";
constexpr const char* kMadeDaysSelect =
    "SELECT \"标记\", \"开始日\", \"结束日\", \"开始日期\", \"结束日期\" FROM made_days";

// The UIDs of imported calendar events, per record key, in a table of their own for the same
// reason.
constexpr const char* kImportedSchema =
    "CREATE TABLE imported_events(\"标记\" TEXT PRIMARY KEY NOT NULL, uid TEXT NOT NULL);";
constexpr const char* kImportedInsert = "INSERT OR REPLACE INTO imported_events VALUES(?,?)";
constexpr const char* kImportedSelect = "SELECT \"标记\", uid FROM imported_events";

std::string Name(const fs::path& file) {
    return file.string();
}

FileResult ReadFail(const fs::path& file, const std::string& why) {
    return FileResult::Fail("无法读取日程文件 " + Name(file) + "：" + why);
}

FileResult WriteFail(const fs::path& file, const std::string& why) {
    return FileResult::Fail("无法写入日程文件 " + Name(file) + "：" + why);
}

// What went wrong in a write, in Chinese first, with SQLite's own text (and the system's,
// when a system call failed) after it.
std::string WriteReason(sqlite3* db, int rc) {
    if (!db) return "内存不足";
    const char* what = "数据库出错";
    switch (rc & 0xff) {
        case SQLITE_FULL:
            what = "磁盘空间不足";
            break;
        case SQLITE_CANTOPEN:
            what = "无法创建文件";
            break;
        case SQLITE_READONLY:
            what = "文件是只读的";
            break;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            what = "没有权限";
            break;
        case SQLITE_IOERR:
            what = "磁盘读写错误";
            break;
        case SQLITE_NOMEM:
            what = "内存不足";
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            what = "文件正被占用";
            break;
        default:
            break;
    }
    std::string detail = sqlite3_errmsg(db);
    if (const int err = sqlite3_system_errno(db); err != 0) {
        const std::string system = SystemErrorText(err);
        // A failed system call says it best; SQLite's text then follows.
        return system.substr(0, system.find("（")) + "（" + detail + "；" +
               std::error_code(err, std::generic_category()).message() + "）";
    }
    return std::string(what) + "（" + detail + "）";
}

// One-row integer pragma.
bool PragmaInt(sqlite3* db, const char* sql, long long& value) {
    Stmt st;
    if (sqlite3_prepare_v2(db, sql, -1, &st.handle, nullptr) != SQLITE_OK) return false;
    if (sqlite3_step(st.handle) != SQLITE_ROW) return false;
    value = sqlite3_column_int64(st.handle, 0);
    return true;
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    if (!p) return {};
    return std::string(p, static_cast<size_t>(sqlite3_column_bytes(st, col)));
}

// A load reads every page once, in order: a page cache of its own would only hold pages that are
// never read again (2 MB for each connection of a large load).
void KeepSmallPageCache(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA cache_size=-64", nullptr, nullptr, nullptr);
}

// A save of changed records that was cut short (a crash, a kill) leaves SQLite's rollback
// journal beside the file, and the file may hold part of the new contents until the journal
// has been played back. Opening the file for writing is what lets SQLite play it back, so every
// reader and every whole-file writer does that first: read-only, SQLite would refuse the file,
// and a whole-file replacement left beside a stale journal would have that journal played back
// over the new file at the next open.
fs::path JournalOf(const fs::path& file) {
    fs::path journal = file;
    journal += "-journal";
    return journal;
}

FileResult RecoverInterruptedSave(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(JournalOf(file), ec) || !fs::is_regular_file(file, ec)) return {};
    Db db;
    int rc = sqlite3_open_v2(file.c_str(), &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        Stmt st;
        rc = sqlite3_prepare_v2(db.handle, "SELECT count(*) FROM sqlite_master", -1, &st.handle,
                                nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st.handle);
        if (rc == SQLITE_ROW) {
            // A journal cut off before it held anything is no journal (SQLite plays back
            // nothing from it) but would keep every later save whole: with the write lock
            // held, no one else's save is under way and it can go.
            if (sqlite3_exec(db.handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) ==
                SQLITE_OK) {
                fs::remove(JournalOf(file), ec);
                sqlite3_exec(db.handle, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return {};
        }
    }
    return FileResult::Fail("日程文件 " + Name(file) + " 的上一次保存被中断，无法还原：" +
                            WriteReason(db.handle, rc));
}

FileResult OpenForReading(const fs::path& file, Db& db) {
    // SQLite opens the file by its name and would wait for ever on a FIFO: anything but a
    // regular file is refused before, like a damaged file.
    if (const FileRead r = CheckRegularFile(file); !r) return ReadFail(file, r.reason());
    // When it cannot be done, the read-only open below says why the file cannot be read.
    RecoverInterruptedSave(file);
    // One thread reads through one connection, so SQLite's own locking around every column
    // read is pure cost; it is most of the load of a large table.
    if (sqlite3_open_v2(file.c_str(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return ReadFail(file, db.error());
    KeepSmallPageCache(db.handle);
    return {};
}

// The layout proof: both tables with exactly the program's columns and field list, and a file
// as long as its header says (a cut-off file is caught before any row is trusted).
FileResult CheckLayout(sqlite3* db, const fs::path& file,
                       std::optional<uintmax_t> knownSize = std::nullopt) {
    long long pageSize = 0, pageCount = 0;
    if (!PragmaInt(db, "PRAGMA page_size", pageSize) ||
        !PragmaInt(db, "PRAGMA page_count", pageCount))
        return ReadFail(file, std::string("不是有效的日程文件（") + sqlite3_errmsg(db) + "）");
    std::error_code ec;
    const auto size = knownSize ? *knownSize : fs::file_size(file, ec);
    if (ec || static_cast<long long>(size) < pageSize * pageCount)
        return ReadFail(file, "文件不完整（被截断）");

    std::vector<std::string> columns;
    {
        Stmt st;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(schedule)", -1, &st.handle, nullptr) !=
            SQLITE_OK)
            return ReadFail(file, std::string("不是有效的日程文件（") + sqlite3_errmsg(db) + "）");
        int rc;
        while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW)
            columns.push_back(ColumnText(st.handle, 1));
        if (rc != SQLITE_DONE) return ReadFail(file, sqlite3_errmsg(db));
    }
    if (columns.empty()) return ReadFail(file, "没有 schedule 表，不是日程文件");
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (i >= columns.size() || columns[i] != kFields[i].name)
            return ReadFail(file, "字段布局不符：第 " + std::to_string(i + 1) + " 个字段应为 " +
                                      std::string(kFields[i].name));
    }
    if (columns.size() > kFieldCount)
        return ReadFail(file, "字段布局不符：多出字段 " + columns[kFieldCount]);

    Stmt st;
    if (sqlite3_prepare_v2(db, "SELECT name, type, width FROM fields ORDER BY rowid", -1,
                           &st.handle, nullptr) != SQLITE_OK)
        return ReadFail(file, "没有有效的 fields 表（" + std::string(sqlite3_errmsg(db)) + "）");
    size_t i = 0;
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        if (i >= kFieldCount || ColumnText(st.handle, 0) != kFields[i].name ||
            ColumnText(st.handle, 1) != kFields[i].typeName ||
            sqlite3_column_int64(st.handle, 2) != kFields[i].width)
            return ReadFail(file, "fields 表与字段布局不符");
        ++i;
    }
    if (rc != SQLITE_DONE) return ReadFail(file, sqlite3_errmsg(db));
    if (i != kFieldCount) return ReadFail(file, "fields 表与字段布局不符");
    return {};
}

// Fast reader of the stored forms "YYYY-MM-DD", "hh:mm:ss" and "YYYY-MM-DD hh:mm:ss".
bool Digits(std::string_view s, size_t pos, size_t n, int& value) {
    value = 0;
    for (size_t k = 0; k < n; ++k) {
        const char c = s[pos + k];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

std::optional<DateValue> StoredDate(std::string_view s) {
    int y, m, d;
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !Digits(s, 0, 4, y) || !Digits(s, 5, 2, m) ||
        !Digits(s, 8, 2, d))
        return std::nullopt;
    return TryEncodeDate(y, m, d);
}

std::optional<DateValue> StoredTime(std::string_view s) {
    int h, n, sec;
    if (s.size() != 8 || s[2] != ':' || s[5] != ':' || !Digits(s, 0, 2, h) || !Digits(s, 3, 2, n) ||
        !Digits(s, 6, 2, sec) || h > 23 || n > 59 || sec > 59)
        return std::nullopt;
    return (h * 3600 + n * 60 + sec) / 86400.0;
}

std::optional<DateValue> ReadStored(Field f, std::string_view s) {
    switch (InfoOf(f).type) {
        case FieldType::Date:
            if (s.size() == 10) return StoredDate(s);
            break;
        case FieldType::Time:
            return StoredTime(s);
        case FieldType::DateTime:
            if (s.size() == 19 && s[10] == ' ') {
                const auto d = StoredDate(s.substr(0, 10));
                const auto t = StoredTime(s.substr(11));
                if (d && t) return *d + *t;
            }
            break;
        case FieldType::Text:
            break;
    }
    return std::nullopt;
}

void StoreDateText(ScheduleRecord& record, Field f, std::string_view text) {
    if (text.empty()) return;
    if (auto v = ReadStored(f, text)) {
        record.setDate(f, *v);
    } else if (auto w = ReadDateText(f, text)) {
        record.setDate(f, *w);
    } else if (f == Field::Time) {
        // Read as midnight, such a time fired at the first tick of the day and the next save
        // wrote 00:00:00 over it. Kept as it stands, it is written back and never reminded.
        record.keepUnreadableTime(text);
    } else {
        record.setDate(f, 0);  // what ParseDateLoose makes of an unreadable date
    }
}

// One column's bytes into its field (an empty text leaves the field empty).
void StoreColumn(ScheduleRecord& r, Field f, std::string_view text) {
    if (text.empty()) return;
    if (IsTextField(f)) {
        if (IsValidUtf8(text))
            r.setText(f, text);
        else
            r.setText(f, SanitizeUtf8(text));
    } else {
        StoreDateText(r, f, text);
    }
}

// Rows with rowid from..to in stored order; each is read into the record slotFor(rowid) gives.
template <class SlotFor>
FileResult ReadRowRange(sqlite3* db, const fs::path& file, long long from, long long to,
                        SlotFor slotFor) {
    static const std::string sql = [] {
        std::string s = SelectSql();
        s.insert(s.find(" ORDER BY"), " WHERE rowid BETWEEN ?1 AND ?2");
        s.insert(std::string_view("SELECT ").size(), "rowid,");
        return s;
    }();
    Stmt st;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.handle, nullptr) != SQLITE_OK)
        return ReadFail(file, sqlite3_errmsg(db));
    sqlite3_bind_int64(st.handle, 1, from);
    sqlite3_bind_int64(st.handle, 2, to);
    // In a file whose texts are UTF-8 (every file we write) a column's bytes are its text as
    // they stand: read as bytes, SQLite hands them over without making a terminated copy of
    // each. (A NULL, an empty text and a missing value all leave the new record's field empty.)
    long long utf8 = 0;
    PragmaInt(db, "SELECT 1 FROM pragma_encoding WHERE encoding = 'UTF-8'", utf8);
    auto column = [&st, utf8](int col) -> const char* {
        return reinterpret_cast<const char*>(utf8 == 1 ? sqlite3_column_blob(st.handle, col)
                                                       : sqlite3_column_text(st.handle, col));
    };
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        ScheduleRecord& r = slotFor(sqlite3_column_int64(st.handle, 0));
        for (size_t i = 0; i < kFieldCount; ++i) {
            const Field f = kFields[i].field;
            const int col = static_cast<int>(i) + 1;
            const char* p = column(col);
            if (!p) continue;
            StoreColumn(
                r, f,
                std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st.handle, col))));
        }
    }
    if (rc != SQLITE_DONE) return ReadFail(file, sqlite3_errmsg(db));
    return {};
}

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

FileIdentity IdentityOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

// Starts a read transaction and takes the file's read lock with a first read, so that no
// writer can change the file under the connection until it is closed.
bool BeginReading(sqlite3* db) {
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    long long any = 0;
    PragmaInt(db, "SELECT count(*) FROM (SELECT 1 FROM schedule LIMIT 1)", any);
    return true;
}

// Rows of made_days as read, in rowid order: the keys one after another in one text.
struct MadeDaysRows {
    struct Row {
        size_t keyAt;
        size_t keyLength;
        long long startDay;
        long long endDay;
        std::optional<DateValue> start;
        std::optional<DateValue> end;
    };
    std::string keys;
    std::vector<Row> rows;
};

// Reads the made_days rows with rowid from..to; false when they cannot be read (no such
// table, a read error).
bool ReadMadeDaysRows(sqlite3* db, long long from, long long to, MadeDaysRows& out) {
    Stmt st;
    const std::string sql =
        std::string(kMadeDaysSelect) + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.handle, nullptr) != SQLITE_OK) return false;
    sqlite3_bind_int64(st.handle, 1, from);
    sqlite3_bind_int64(st.handle, 2, to);
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle, 0));
        const std::string_view key(p ? p : "",
                                   static_cast<size_t>(sqlite3_column_bytes(st.handle, 0)));
        MadeDaysRows::Row row{out.keys.size(),
                              key.size(),
                              sqlite3_column_int64(st.handle, 1),
                              sqlite3_column_int64(st.handle, 2),
                              StoredDate(ColumnText(st.handle, 3)),
                              StoredDate(ColumnText(st.handle, 4))};
        out.keys.append(key);
        out.rows.push_back(row);
    }
    return rc == SQLITE_DONE;
}

// A large table is read in parts, each through a connection of its own on a thread of its own:
// SQLite's column reads are most of a load, and one connection reads on one core only.
constexpr long long kRowsPerPart = 2500;
constexpr long long kMostParts = 8;
static_assert(kMostParts <= static_cast<long long>(ImageRecords::kMostParts));

// How many parts rows are read in, at about perRow rows a part.
size_t PartsForRows(size_t rows, size_t perPart) {
    return std::clamp<size_t>(rows / perPart, 1, std::min<size_t>(kMostParts, Processors()));
}

// The kept days of a made_days row; nothing for a row that keeps none (a date that does not
// read, a day outside 1..31).
std::optional<ScheduleRecord::KeptDays> KeptDaysOf(long long startDay, long long endDay,
                                                   std::optional<DateValue> start,
                                                   std::optional<DateValue> end) {
    if (!start || !end || startDay < 1 || startDay > 31 || endDay < 1 || endDay > 31)
        return std::nullopt;
    return ScheduleRecord::KeptDays{MadeDays{static_cast<int>(startDay), static_cast<int>(endDay)},
                                    *start, *end};
}

// --- rows straight from the pages ------------------------------------------------------------
// The bytes of a whole file in memory are read without SQLite's statements: its column calls
// cost several times what decoding the rows takes (TablePages). Anything that reader does not
// take, or a value of a kind our files never hold, sends the whole read back to SQLite, which
// reads the same rows or says what is wrong with them.

// The root page of a table of the file; 0 when there is none.
uint32_t RootPageOf(sqlite3* db, const char* table) {
    Stmt st;
    if (sqlite3_prepare_v2(db,
                           "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = ?1",
                           -1, &st.handle, nullptr) != SQLITE_OK)
        return 0;
    sqlite3_bind_text(st.handle, 1, table, -1, SQLITE_STATIC);
    if (sqlite3_step(st.handle) != SQLITE_ROW) return 0;
    const sqlite3_int64 root = sqlite3_column_int64(st.handle, 0);
    return root > 0 && root <= UINT32_MAX ? static_cast<uint32_t>(root) : 0;
}

// The leaves of a table split into parts of about equal rows: part k is leaves
// [bounds[k], bounds[k + 1]), its first row the row firstRow[leaf] of the table.
struct LeafParts {
    std::vector<TablePages::Leaf> leaves;
    std::vector<size_t> firstRow;  // one more than the leaves: the last is the row count
    std::vector<size_t> bounds;

    size_t rows() const { return firstRow.back(); }
    size_t parts() const { return bounds.empty() ? 0 : bounds.size() - 1; }
    void split(size_t parts) {
        firstRow.assign(1, 0);
        for (const TablePages::Leaf& leaf : leaves) firstRow.push_back(firstRow.back() + leaf.rows);
        parts = std::max<size_t>(1, std::min(parts, leaves.size()));
        bounds.assign(1, 0);
        for (size_t k = 1; k < parts; ++k) {
            const size_t wanted = rows() * k / parts;
            size_t leaf = bounds.back();
            while (leaf < leaves.size() && firstRow[leaf] < wanted) ++leaf;
            bounds.push_back(leaf);
        }
        bounds.push_back(leaves.size());
    }
};

// Reads a part of a table's rows, calling take(rowIndex, values) for each in rowid order;
// false on a fault, a row take refuses, or rowids out of order. first and last give the part's
// first and last rowid (for the order across parts).
template <class Take>
bool ReadLeafPart(const TablePages& pages, const LeafParts& parts, size_t k, int64_t& first,
                  int64_t& last, const Take& take) {
    std::string scratch;
    TablePages::Row row;
    bool any = false;
    // The rowids are kept here and given at the end: the parts' first and last share cache
    // lines, and a thread writing its own at every row slows every other part.
    int64_t firstHere = 0, lastHere = 0;
    for (size_t leaf = parts.bounds[k]; leaf < parts.bounds[k + 1]; ++leaf) {
        for (uint32_t i = 0; i < parts.leaves[leaf].rows; ++i) {
            if (!pages.row(parts.leaves[leaf], i, scratch, row)) return false;
            if (any && row.rowid <= lastHere) return false;
            if (!any) firstHere = row.rowid;
            any = true;
            lastHere = row.rowid;
            if (!take(parts.firstRow[leaf] + i, row)) return false;
        }
    }
    first = firstHere;
    last = lastHere;
    return true;
}

// The parts in rowid order one after the other (an empty part has no rowids).
bool PartsInOrder(const LeafParts& parts, const std::vector<int64_t>& first,
                  const std::vector<int64_t>& last) {
    bool any = false;
    int64_t before = 0;
    for (size_t k = 0; k < parts.parts(); ++k) {
        if (parts.bounds[k] == parts.bounds[k + 1]) continue;
        if (any && first[k] <= before) return false;
        any = true;
        before = last[k];
    }
    return true;
}

// A schedule row into its record; false for a row the pages' reader leaves to SQLite.
bool TakeScheduleRow(const TablePages::Row& row, ScheduleRecord& r) {
    // Every row has the fourteen columns; a shorter one takes the columns' defaults, which
    // SQLite knows.
    if (row.count != kFieldCount) return false;
    for (size_t i = 0; i < kFieldCount; ++i) {
        const StoredValue& v = row.values[i];
        if (v.kind == StoredValue::Kind::Null) continue;
        // A number, which SQLite writes out as text.
        if (v.kind != StoredValue::Kind::Text && v.kind != StoredValue::Kind::Blob) return false;
        StoreColumn(r, kFields[i].field, v.bytes);
    }
    return true;
}

// The values of a made_days row, as ReadMadeDaysRows reads them; false for a row left to
// SQLite.
struct MadeDaysValues {
    std::string_view key;
    long long startDay = 0;
    long long endDay = 0;
    std::optional<DateValue> start;
    std::optional<DateValue> end;
};
bool ReadMadeDaysRow(const TablePages::Row& row, MadeDaysValues& out) {
    if (row.count != 5) return false;
    auto text = [&row](size_t i, std::string_view& t) {
        const StoredValue& v = row.values[i];
        if (v.kind == StoredValue::Kind::Null) {
            t = {};
            return true;
        }
        t = v.bytes;
        return v.kind == StoredValue::Kind::Text || v.kind == StoredValue::Kind::Blob;
    };
    auto number = [&row](size_t i, long long& n) {
        const StoredValue& v = row.values[i];
        n = v.kind == StoredValue::Kind::Integer ? v.integer : 0;
        return v.kind == StoredValue::Kind::Integer || v.kind == StoredValue::Kind::Null;
    };
    std::string_view start, end;
    if (!text(0, out.key) || !number(1, out.startDay) || !number(2, out.endDay) ||
        !text(3, start) || !text(4, end))
        return false;
    out.start = StoredDate(start);
    out.end = StoredDate(end);
    return true;
}

// A made_days row into the rows read; false for a row left to SQLite.
bool TakeMadeDaysRow(const TablePages::Row& row, MadeDaysRows& out) {
    MadeDaysValues m;
    if (!ReadMadeDaysRow(row, m)) return false;
    out.rows.push_back({out.keys.size(), m.key.size(), m.startDay, m.endDay, m.start, m.end});
    out.keys.append(m.key);
    return true;
}

// The records of the schedule and, when they can be read so, the made_days rows (one
// MadeDaysRows per part; left empty when they must be read through SQLite). False when the
// records must be read through SQLite. Part k of both tables is read by the same thread.
bool ReadRowsFromPages(std::string_view bytes, sqlite3* db, std::vector<ScheduleRecord>& records,
                       std::vector<MadeDaysRows>& madeDays) {
    TablePages pages;
    const uint32_t root = RootPageOf(db, "schedule");
    LeafParts schedule;
    if (!root || !pages.open(bytes) || !pages.leaves(root, schedule.leaves)) return false;
    schedule.split(1);  // first for the count of rows, then in the parts it calls for
    const size_t rows = schedule.rows();
    // A row of fourteen columns takes more than 16 bytes of the file: more rows than that are
    // a damaged count, which is not worth the room it would ask for.
    if (rows > bytes.size() / 16) return false;
    const size_t parts = PartsForRows(rows, kRowsPerPart);
    schedule.split(parts);
    // A file without made_days, or whose made_days cannot be walked, has them read by SQLite.
    LeafParts made;
    const uint32_t madeRoot = RootPageOf(db, "made_days");
    const bool pagedMadeDays = madeRoot && pages.leaves(madeRoot, made.leaves);
    if (pagedMadeDays) made.split(parts);
    madeDays.clear();
    try {
        ReserveLarge(records, rows);
        records.resize(rows);
        std::vector<MadeDaysRows> madeParts(pagedMadeDays ? made.parts() : 0);
        const size_t work = std::max(schedule.parts(), madeParts.size());
        std::vector<int64_t> first(work), last(work), madeFirst(work), madeLast(work);
        std::vector<uint8_t> read(work, 0), madeRead(work, 0);
        InParts(work, work, [&](size_t, size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) {
                read[k] = k >= schedule.parts() ||
                          ReadLeafPart(pages, schedule, k, first[k], last[k],
                                       [&records](size_t at, const TablePages::Row& row) {
                                           return TakeScheduleRow(row, records[at]);
                                       });
                if (k >= madeParts.size()) continue;
                MadeDaysRows& out = madeParts[k];
                out.rows.reserve(made.firstRow[made.bounds[k + 1]] - made.firstRow[made.bounds[k]]);
                madeRead[k] = ReadLeafPart(pages, made, k, madeFirst[k], madeLast[k],
                                           [&out](size_t, const TablePages::Row& row) {
                                               return TakeMadeDaysRow(row, out);
                                           });
            }
        });
        first.resize(schedule.parts());
        last.resize(schedule.parts());
        if (std::find(read.begin(), read.end(), 0) != read.end() ||
            !PartsInOrder(schedule, first, last)) {
            records.clear();
            return false;
        }
        madeFirst.resize(madeParts.size());
        madeLast.resize(madeParts.size());
        madeRead.resize(madeParts.size());
        if (pagedMadeDays && std::find(madeRead.begin(), madeRead.end(), 0) == madeRead.end() &&
            PartsInOrder(made, madeFirst, madeLast))
            madeDays = std::move(madeParts);
    } catch (const std::exception&) {
        records.clear();
        madeDays.clear();
        return false;
    }
    return true;
}

// How many rowids lo..hi (lo <= hi) are, as far as a long long counts.
long long SpanOf(long long lo, long long hi) {
    const uint64_t width = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo);
    return width >= static_cast<uint64_t>(std::numeric_limits<long long>::max())
               ? std::numeric_limits<long long>::max()
               : static_cast<long long>(width) + 1;
}

// Opens the connections for the further parts of a read; false when the parts cannot be read
// through them (then one connection reads all).
using PartOpener = std::function<bool(std::vector<Db>&)>;

// Reads every row.
// The rowid of each record goes to rowids when it is given.
// When the rows are read in parts, each part also reads its share of the made_days rows into
// madeDays (left empty otherwise, or when they cannot be read so).
FileResult ReadRows(sqlite3* db, const fs::path& file, const PartOpener& openParts,
                    std::vector<ScheduleRecord>& records, std::vector<sqlite3_int64>* rowids,
                    std::vector<MadeDaysRows>& madeDays) {
    long long lo = 0, hi = -1;
    {
        Stmt st;
        if (sqlite3_prepare_v2(
                db, "SELECT (SELECT min(rowid) FROM schedule), (SELECT max(rowid) FROM schedule)",
                -1, &st.handle, nullptr) != SQLITE_OK)
            return ReadFail(file, sqlite3_errmsg(db));
        if (sqlite3_step(st.handle) == SQLITE_ROW &&
            sqlite3_column_type(st.handle, 0) != SQLITE_NULL) {
            lo = sqlite3_column_int64(st.handle, 0);
            hi = sqlite3_column_int64(st.handle, 1);
        }
    }
    if (hi < lo) return {};  // no rows
    // Rowids may lie anywhere in their 64-bit range (a file another program wrote, or a
    // damaged one): their span is counted without overflowing.
    const long long span = SpanOf(lo, hi);
    const auto cores = static_cast<long long>(Processors());
    const long long parts = std::clamp(span / kRowsPerPart, 1LL, std::min(kMostParts, cores));
    // The parts fill one slot per rowid: only for files whose rowids are about as many as the
    // rows they can hold (a row takes more than 16 bytes of the file).
    long long pageSize = 0, pageCount = 0;
    const bool dense = PragmaInt(db, "PRAGMA page_size", pageSize) &&
                       PragmaInt(db, "PRAGMA page_count", pageCount) && span < (1LL << 24) &&
                       span <= pageSize * pageCount / 16;
    if (parts > 1 && dense && openParts) {
        std::vector<Db> more(static_cast<size_t>(parts - 1));
        if (openParts(more)) {
            // Each row goes to the slot of its rowid, so that the parts fill one array in
            // place; the slots of rowids no row has (a file with deleted rows) are dropped after.
            ReserveLarge(records, static_cast<size_t>(span));
            records.resize(static_cast<size_t>(span));
            std::vector<uint8_t> filled(static_cast<size_t>(span), 0);
            std::vector<FileResult> results(static_cast<size_t>(parts));
            // The made_days rows, split by their own rowids (a file without the table has none).
            long long madeLo = 0, madeHi = -1;
            {
                Stmt st;
                if (sqlite3_prepare_v2(db,
                                       "SELECT (SELECT min(rowid) FROM made_days), (SELECT "
                                       "max(rowid) FROM made_days)",
                                       -1, &st.handle, nullptr) == SQLITE_OK &&
                    sqlite3_step(st.handle) == SQLITE_ROW &&
                    sqlite3_column_type(st.handle, 0) != SQLITE_NULL) {
                    madeLo = sqlite3_column_int64(st.handle, 0);
                    madeHi = sqlite3_column_int64(st.handle, 1);
                }
            }
            // Rowids spread far wider than rows can be are left to the read by key after.
            const long long madeSpan = madeHi >= madeLo ? SpanOf(madeLo, madeHi) : 0;
            const bool readMadeDays = madeSpan > 0 && madeSpan < (1LL << 40);
            if (readMadeDays) madeDays.resize(static_cast<size_t>(parts));
            std::vector<uint8_t> madeRead(static_cast<size_t>(parts), 0);
            auto readPart = [&](long long k, sqlite3* handle) {
                const long long from = lo + span * k / parts;
                const long long to = lo + span * (k + 1) / parts - 1;
                try {
                    results[k] = ReadRowRange(handle, file, from, to,
                                              [&](long long rowid) -> ScheduleRecord& {
                                                  const auto slot = static_cast<size_t>(rowid - lo);
                                                  filled[slot] = 1;
                                                  return records[slot];
                                              });
                    if (readMadeDays && results[k])
                        madeRead[k] =
                            ReadMadeDaysRows(handle, madeLo + madeSpan * k / parts,
                                             madeLo + madeSpan * (k + 1) / parts - 1, madeDays[k]);
                } catch (const std::exception& e) {
                    results[k] = ReadFail(file, e.what());
                }
            };
            std::vector<std::thread> threads;
            for (long long k = 1; k < parts; ++k)
                threads.emplace_back(readPart, k, more[static_cast<size_t>(k - 1)].handle);
            readPart(0, db);
            for (std::thread& t : threads) t.join();
            for (const FileResult& r : results)
                if (!r) return r;
            // Any part that could not read its made_days rows: they are read again after.
            for (uint8_t read : madeRead)
                if (!read) madeDays.clear();
            size_t kept = 0;
            if (rowids) rowids->reserve(records.size());
            for (size_t i = 0; i < records.size(); ++i) {
                if (!filled[i]) continue;
                if (kept != i) records[kept] = std::move(records[i]);
                if (rowids) rowids->push_back(lo + static_cast<sqlite3_int64>(i));
                ++kept;
            }
            records.resize(kept);
            return {};
        }
    }
    records.reserve(static_cast<size_t>(std::min<long long>(span, 1 << 22)));
    if (rowids) rowids->reserve(records.capacity());
    return ReadRowRange(db, file, lo, hi, [&records, rowids](long long rowid) -> ScheduleRecord& {
        if (rowids) rowids->push_back(rowid);
        return records.emplace_back();
    });
}

// Gives each record the days kept for its key. A file without the table (written before it
// existed, or by an older copy) or with one that cannot be read leaves the records to take the
// days of their windows: the schedule itself is whole either way.
void ReadMadeDaysByKey(sqlite3* db, std::vector<ScheduleRecord>& records) {
    Stmt st;
    if (sqlite3_prepare_v2(db, kMadeDaysSelect, -1, &st.handle, nullptr) != SQLITE_OK) return;
    std::unordered_map<std::string, ScheduleRecord::KeptDays> kept;
    while (sqlite3_step(st.handle) == SQLITE_ROW) {
        const auto start = StoredDate(ColumnText(st.handle, 3));
        const auto end = StoredDate(ColumnText(st.handle, 4));
        const auto days = KeptDaysOf(sqlite3_column_int64(st.handle, 1),
                                     sqlite3_column_int64(st.handle, 2), start, end);
        if (days) kept[ColumnText(st.handle, 0)] = *days;
    }
    if (kept.empty()) return;
    for (ScheduleRecord& r : records) {
        const auto it = kept.find(r.text(Field::Key));
        if (it != kept.end()) r.setKeptDays(it->second);
    }
}

// The writer gives every record with a key and a window one row, in stored order.
bool HasMadeDaysRow(const ScheduleRecord& r) {
    return !r.text(Field::Key).empty() && r.date(Field::StartDate) && r.date(Field::EndDate);
}

void ReadMadeDays(sqlite3* db, std::vector<ScheduleRecord>& records,
                  const std::vector<MadeDaysRows>* readBefore = nullptr) {
    // The rows are matched in step with the records, as the writer wrote them, without looking
    // a key up: that costs a fifth of a large load. Rows in any other order, a key that two
    // records share, or a record without its row are matched by key instead. The rows may
    // have been read already, in parts beside the records'.
    std::vector<MadeDaysRows> all(1);
    const std::vector<MadeDaysRows>* parts = readBefore;
    if (!parts) {
        if (!ReadMadeDaysRows(db, std::numeric_limits<long long>::min(),
                              std::numeric_limits<long long>::max(), all[0]) &&
            all[0].rows.empty())
            return;
        parts = &all;
    }
    size_t next = 0;
    bool inStep = true;
    for (const MadeDaysRows& part : *parts) {
        for (const MadeDaysRows::Row& row : part.rows) {
            const std::string_view key(part.keys.data() + row.keyAt, row.keyLength);
            const auto days = KeptDaysOf(row.startDay, row.endDay, row.start, row.end);
            if (!days || key.empty()) {
                inStep = false;
                break;
            }
            while (next < records.size() && records[next].text(Field::Key) != key) {
                if (HasMadeDaysRow(records[next])) break;
                ++next;
            }
            if (next >= records.size() || records[next].text(Field::Key) != key) {
                inStep = false;
                break;
            }
            records[next++].setKeptDays(*days);
        }
        if (!inStep) break;
    }
    for (; inStep && next < records.size(); ++next)
        if (HasMadeDaysRow(records[next])) inStep = false;
    if (!inStep) ReadMadeDaysByKey(db, records);
}

// Gives each record the UID it was imported with; a missing or unreadable table gives none.
void ReadImportedUids(sqlite3* db, std::vector<ScheduleRecord>& records) {
    Stmt st;
    if (sqlite3_prepare_v2(db, kImportedSelect, -1, &st.handle, nullptr) != SQLITE_OK) return;
    std::unordered_map<std::string, std::string> uids;
    while (sqlite3_step(st.handle) == SQLITE_ROW)
        uids[ColumnText(st.handle, 0)] = ColumnText(st.handle, 1);
    if (uids.empty()) return;
    for (ScheduleRecord& r : records) {
        const auto it = uids.find(r.text(Field::Key));
        if (it != uids.end()) r.setImportedUid(it->second);
    }
}

void FormatStored(Field f, DateValue v, char* buf, size_t size) {
    const CivilDate d = DecodeDate(v);
    const ClockTime t = DecodeTime(v);
    switch (InfoOf(f).type) {
        case FieldType::Date:
            std::snprintf(buf, size, "%04d-%02d-%02d", d.year, d.month, d.day);
            break;
        case FieldType::Time:
            std::snprintf(buf, size, "%02d:%02d:%02d", t.hour, t.minute, t.second);
            break;
        case FieldType::DateTime:
            std::snprintf(buf, size, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                          t.hour, t.minute, t.second);
            break;
        case FieldType::Text:
            buf[0] = 0;
            break;
    }
}

// The stored texts of a record's dates, kept until the statement they are bound to has run.
using DateTexts = char[4][32];

// Binds the record's fields in their stored forms to the statement's columns 1 to 14.
void BindRecord(sqlite3_stmt* st, const ScheduleRecord& r, DateTexts& buf) {
    int dateSlot = 0;
    for (size_t i = 0; i < kFieldCount; ++i) {
        const Field f = kFields[i].field;
        const int col = static_cast<int>(i) + 1;
        if (IsTextField(f)) {
            const std::string& t = r.text(f);
            sqlite3_bind_text(st, col, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        } else if (const auto v = r.date(f)) {
            char* b = buf[dateSlot++];
            FormatStored(f, *v, b, sizeof buf[0]);
            sqlite3_bind_text(st, col, b, -1, SQLITE_STATIC);
        } else if (f == Field::Time && r.timeUnreadable()) {
            const std::string& t = r.text(f);
            sqlite3_bind_text(st, col, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_text(st, col, "", 0, SQLITE_STATIC);
        }
    }
}

// A record's row of made_days; a record without a key, a window or kept days has none.
struct MadeDaysRow {
    const std::string* key = nullptr;
    MadeDays days;
    char start[32] = {}, end[32] = {};
};

bool MadeDaysOf(const ScheduleRecord& r, MadeDaysRow& row) {
    const auto s = r.date(Field::StartDate), e = r.date(Field::EndDate);
    const std::string& key = r.text(Field::Key);
    const MadeDays days = r.madeDays();
    if (key.empty() || !s || !e || days.start < 1 || days.end < 1) return false;
    row.key = &key;
    row.days = days;
    FormatStored(Field::StartDate, *s, row.start, sizeof row.start);
    FormatStored(Field::EndDate, *e, row.end, sizeof row.end);
    return true;
}

void BindMadeDays(sqlite3_stmt* st, const MadeDaysRow& row) {
    sqlite3_bind_text(st, 1, row.key->data(), static_cast<int>(row.key->size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, row.days.start);
    sqlite3_bind_int(st, 3, row.days.end);
    sqlite3_bind_text(st, 4, row.start, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, row.end, -1, SQLITE_STATIC);
}

// Builds the new database at path (a fresh temporary file) for target, which the messages
// name. Nothing else reads it while it is written and it is flushed and renamed afterwards, so
// the journal and SQLite's own syncs would only cost time.
FileResult BuildDatabase(const fs::path& path, const fs::path& target, const ScheduleTable& table) {
    Db db;
    if (const int rc = sqlite3_open_v2(path.c_str(), &db.handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        rc != SQLITE_OK)
        return WriteFail(target, WriteReason(db.handle, rc));
    auto exec = [&](const char* sql) -> FileResult {
        char* err = nullptr;
        const int rc = sqlite3_exec(db.handle, sql, nullptr, nullptr, &err);
        sqlite3_free(err);
        if (rc == SQLITE_OK) return {};
        return WriteFail(target, WriteReason(db.handle, rc));
    };
    // Without a journal a full cache is written out as it goes, with no sync: a small one
    // keeps a table of 100,000 records from being held a second time as database pages.
    if (auto r = exec("PRAGMA journal_mode=OFF;PRAGMA synchronous=OFF;"
                      "PRAGMA locking_mode=EXCLUSIVE;PRAGMA cache_size=-2048;BEGIN;");
        !r)
        return r;
    if (auto r = exec(SchemaSql().c_str()); !r) return r;
    {
        Stmt st;
        if (const int rc =
                sqlite3_prepare_v2(db.handle, InsertSql().c_str(), -1, &st.handle, nullptr);
            rc != SQLITE_OK)
            return WriteFail(target, WriteReason(db.handle, rc));
        DateTexts buf;
        for (size_t n = 0; n < table.recordCount(); ++n) {
            BindRecord(st.handle, table.record(n), buf);
            if (const int rc = sqlite3_step(st.handle); rc != SQLITE_DONE)
                return WriteFail(target, WriteReason(db.handle, rc));
            sqlite3_reset(st.handle);
        }
    }
    if (auto r = exec(kMadeDaysSchema); !r) return r;
    {
        Stmt st;
        if (sqlite3_prepare_v2(db.handle, kMadeDaysInsert, -1, &st.handle, nullptr) != SQLITE_OK)
            return WriteFail(path, db.error());
        for (size_t n = 0; n < table.recordCount(); ++n) {
            MadeDaysRow row;
            if (!MadeDaysOf(table.record(n), row)) continue;
            BindMadeDays(st.handle, row);
            if (sqlite3_step(st.handle) != SQLITE_DONE) return WriteFail(path, db.error());
            sqlite3_reset(st.handle);
        }
    }
    if (auto r = exec(kImportedSchema); !r) return r;
    {
        Stmt st;
        if (sqlite3_prepare_v2(db.handle, kImportedInsert, -1, &st.handle, nullptr) != SQLITE_OK)
            return WriteFail(target, db.error());
        for (size_t n = 0; n < table.recordCount(); ++n) {
            const ScheduleRecord& r = table.record(n);
            const std::string& key = r.text(Field::Key);
            const std::string& uid = r.importedUid();
            if (key.empty() || uid.empty()) continue;
            sqlite3_bind_text(st.handle, 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(st.handle, 2, uid.data(), static_cast<int>(uid.size()),
                              SQLITE_STATIC);
            if (sqlite3_step(st.handle) != SQLITE_DONE) return WriteFail(target, db.error());
            sqlite3_reset(st.handle);
        }
    }
    if (auto r = exec("COMMIT;"); !r) return r;
    if (const int rc = db.close(); rc != SQLITE_OK)
        return WriteFail(target, WriteReason(db.handle, rc));
    return {};
}

std::string StampSuffix(std::string_view tag, DateValue now) {
    const CivilDate d = DecodeDate(now);
    const ClockTime t = DecodeTime(now);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", d.year, d.month, d.day, t.hour,
                  t.minute, t.second);
    return "." + std::string(tag) + "-" + buf;
}

// A free name for keeping a file aside: the stamped name, then with -2, -3, ...
fs::path AsideName(const fs::path& file, std::string_view tag, DateValue now) {
    fs::path base = file;
    base += StampSuffix(tag, now);
    std::error_code ec;
    if (!fs::exists(base, ec)) return base;
    for (int n = 2;; ++n) {
        fs::path p = base;
        p += "-" + std::to_string(n);
        if (!fs::exists(p, ec)) return p;
    }
}

// Whether two files hold the same bytes, read side by side in parts (not held whole: the two
// files of a large table are tens of megabytes each). False when either cannot be read.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto sizeA = fs::file_size(a, ec);
    if (ec) return false;
    const auto sizeB = fs::file_size(b, ec);
    if (ec || sizeA != sizeB) return false;
    std::FILE* fa = std::fopen(a.c_str(), "rbe");
    if (!fa) return false;
    std::FILE* fb = std::fopen(b.c_str(), "rbe");
    if (!fb) {
        std::fclose(fa);
        return false;
    }
    constexpr size_t kPart = 1 << 16;
    std::vector<char> pa(kPart), pb(kPart);
    bool same = true;
    for (;;) {
        const size_t na = std::fread(pa.data(), 1, kPart, fa);
        const size_t nb = std::fread(pb.data(), 1, kPart, fb);
        if (na != nb || std::memcmp(pa.data(), pb.data(), na) != 0) {
            same = false;
            break;
        }
        if (na < kPart) {
            same = !std::ferror(fa) && !std::ferror(fb) && std::feof(fa) && std::feof(fb);
            break;
        }
    }
    std::fclose(fa);
    std::fclose(fb);
    return same;
}

// Whether the backup holds other records than the user file: only asked when the backup was
// written later, which the ordinary saves never leave with different contents.
bool BackupDiffers(const fs::path& user, const fs::path& backup,
                   const std::vector<ScheduleRecord>& userRecords) {
    // Only regular files are read: a FIFO in the backup's place would block the start.
    std::error_code ec;
    if (!fs::is_regular_file(user, ec) || !fs::is_regular_file(backup, ec)) return false;
    if (SameBytes(user, backup)) return false;
    std::vector<ScheduleRecord> saved;
    if (!LoadTableFile(backup, saved)) return false;  // an unreadable backup is no better
    return saved != userRecords;
}

// user.cds aside under the tag, source copied in its place and loaded into the table.
FileResult ReplaceUserFile(ScheduleTable& table, const TableFiles& files, const fs::path& source,
                           std::string_view tag, DateValue now, fs::path& keptAside) {
    std::vector<ScheduleRecord> records;
    if (FileResult r = LoadTableFile(source, records); !r) return r;
    const fs::path user = files.user();
    std::error_code ec;
    keptAside.clear();
    if (fs::exists(user, ec)) {
        const fs::path aside = AsideName(user, tag, now);
        fs::rename(user, aside, ec);
        if (ec)
            return FileResult::Fail("无法将日程文件 " + Name(user) + " 改名保留为 " + Name(aside) +
                                    "：" + SystemErrorText(ec.value()));
        keptAside = aside;
    }
    if (FileResult copied = CopyFileAtomically(source, user); !copied) {
        if (!keptAside.empty()) fs::rename(keptAside, user, ec);  // put things back
        keptAside.clear();
        return copied;
    }
    table.assign(std::move(records));
    table.setFileName(user);
    return {};
}

FileResult LoadRows(const fs::path& file, std::vector<ScheduleRecord>& records,
                    std::vector<sqlite3_int64>* rowids) {
    records.clear();
    if (rowids) rowids->clear();
    Db db;
    const FileIdentity opened = IdentityOf(file);
    if (auto r = OpenForReading(file, db); !r) return r;
    // The whole load is one read transaction: the layout proven is the layout of the rows.
    const bool reading = BeginReading(db.handle);
    if (auto r = CheckLayout(db.handle, file); !r) return r;
    // Every further connection must read the file the first one opened, unchanged: they hold
    // their read locks before the file is looked at again.
    const PartOpener openParts = [&](std::vector<Db>& more) {
        if (!reading || !opened.known) return false;
        for (Db& d : more)
            if (!OpenForReading(file, d) || !BeginReading(d.handle)) return false;
        return IdentityOf(file) == opened;
    };
    std::vector<MadeDaysRows> madeDays;
    FileResult r = ReadRows(db.handle, file, openParts, records, rowids, madeDays);
    if (!r) {
        records.clear();
        if (rowids) rowids->clear();
        return r;
    }
    ReadMadeDays(db.handle, records, madeDays.empty() ? nullptr : &madeDays);
    ReadImportedUids(db.handle, records);
    return r;
}

// --- saves that write what changed ----------------------------------------------------------
// Rewriting a large table whole at every scan tick froze the program for seconds. What the
// program last wrote to (or read from) user.cds is remembered: each row's record, as its
// identity and version in the table, with its rowid, and the file as it stood then. A save
// compares the table with that and writes only the difference, in one transaction through
// SQLite's rollback journal (synced before the file is touched), as long as the file is still
// the one remembered; anything else is a whole-file write.

struct SavedRow {
    uint64_t id = 0;
    uint64_t stamp = 0;
    sqlite3_int64 rowid = 0;
};

struct SavedImage {
    FileIdentity file;           // not known: written whole next time
    std::vector<SavedRow> rows;  // in table order, ids and rowids ascending
};

std::mutex& ImagesMutex() {
    static std::mutex m;
    return m;
}

std::unordered_map<std::string, SavedImage>& Images() {
    static std::unordered_map<std::string, SavedImage> images;
    return images;
}

std::string ImageKey(const fs::path& file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal().string();
}

// Remembers that file holds the table's records at the rowids given (1, 2, ... when none are),
// the file being as identity says.
void Remember(const fs::path& file, const ScheduleTable& table,
              const std::vector<sqlite3_int64>* rowids, FileIdentity identity) {
    SavedImage image;
    image.file = identity;
    image.rows.reserve(table.recordCount());
    for (size_t i = 0; i < table.recordCount(); ++i) {
        const SavedRow row{table.rowId(i), table.changeStamp(i),
                           rowids ? (*rowids)[i] : static_cast<sqlite3_int64>(i + 1)};
        // The difference is found by walking both in step; a table in any other order is
        // written whole next time.
        if (!image.rows.empty() &&
            (row.id <= image.rows.back().id || row.rowid <= image.rows.back().rowid)) {
            Images().erase(ImageKey(file));
            return;
        }
        image.rows.push_back(row);
    }
    if (!identity.known) {
        Images().erase(ImageKey(file));
        return;
    }
    Images()[ImageKey(file)] = std::move(image);
}

void Forget(const fs::path& file) {
    Images().erase(ImageKey(file));
}

// The rows to write (table index and rowid) and the rowids to delete, and the image the file
// will hold afterwards. Records keep their rows; new ones go after the last row.
struct Difference {
    std::vector<std::pair<size_t, sqlite3_int64>> writes;
    std::vector<sqlite3_int64> deletes;
    std::vector<SavedRow> next;
    sqlite3_int64 highest = 0;  // the last rowid before the save
};

Difference FindDifference(const ScheduleTable& table, const SavedImage& image) {
    Difference d;
    const std::vector<SavedRow>& saved = image.rows;
    d.highest = saved.empty() ? 0 : saved.back().rowid;
    sqlite3_int64 nextRowid = d.highest;
    d.next.reserve(table.recordCount());
    size_t j = 0;
    bool appending = false;
    for (size_t i = 0; i < table.recordCount(); ++i) {
        const uint64_t id = table.rowId(i), stamp = table.changeStamp(i);
        if (!appending) {
            while (j < saved.size() && saved[j].id < id) d.deletes.push_back(saved[j++].rowid);
            if (j < saved.size() && saved[j].id == id) {
                if (saved[j].stamp != stamp) d.writes.emplace_back(i, saved[j].rowid);
                d.next.push_back({id, stamp, saved[j].rowid});
                ++j;
                continue;
            }
            // A record the file does not hold: it and everything after it go after the last
            // row, so that the rows stay in the table's order.
            appending = true;
        }
        d.writes.emplace_back(i, ++nextRowid);
        d.next.push_back({id, stamp, nextRowid});
    }
    for (; j < saved.size(); ++j) d.deletes.push_back(saved[j].rowid);
    return d;
}

enum class DiffOutcome { Written, WriteWhole, Failed };

// The side tables' rows of the keys the save touched, as a whole-file write would leave them:
// for each key, made_days from the last record of the key that keeps days and imported_events
// from the last one imported, or no row.
bool WriteSideRowsOf(sqlite3* db, const ScheduleTable& table, std::vector<std::string>& keys) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::erase(keys, std::string());
    if (keys.empty()) return true;
    constexpr size_t kNone = ScheduleTable::kNoRecord;
    std::vector<size_t> days(keys.size(), kNone), uids(keys.size(), kNone);
    size_t left = 2 * keys.size();
    for (size_t i = table.recordCount(); i-- > 0 && left > 0;) {
        const ScheduleRecord& r = table.record(i);
        const std::string& key = r.text(Field::Key);
        const auto it = std::lower_bound(keys.begin(), keys.end(), key);
        if (it == keys.end() || *it != key) continue;
        const auto k = static_cast<size_t>(it - keys.begin());
        MadeDaysRow row;
        if (days[k] == kNone && MadeDaysOf(r, row)) {
            days[k] = i;
            --left;
        }
        if (uids[k] == kNone && !r.importedUid().empty()) {
            uids[k] = i;
            --left;
        }
    }
    Stmt putDays, dropDays, putUid, dropUid;
    if (sqlite3_prepare_v2(db, kMadeDaysInsert, -1, &putDays.handle, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM made_days WHERE \"标记\"=?", -1, &dropDays.handle,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, kImportedInsert, -1, &putUid.handle, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM imported_events WHERE \"标记\"=?", -1, &dropUid.handle,
                           nullptr) != SQLITE_OK)
        return false;
    auto step = [](sqlite3_stmt* st) {
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        return done;
    };
    auto bindKey = [](sqlite3_stmt* st, const std::string& key) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    };
    for (size_t k = 0; k < keys.size(); ++k) {
        MadeDaysRow row;  // bound as it stands: it must outlive the step
        if (days[k] != kNone) {
            MadeDaysOf(table.record(days[k]), row);
            BindMadeDays(putDays.handle, row);
            if (!step(putDays.handle)) return false;
        } else {
            bindKey(dropDays.handle, keys[k]);
            if (!step(dropDays.handle)) return false;
        }
        if (uids[k] != kNone) {
            const std::string& uid = table.record(uids[k]).importedUid();
            bindKey(putUid.handle, keys[k]);
            sqlite3_bind_text(putUid.handle, 2, uid.data(), static_cast<int>(uid.size()),
                              SQLITE_STATIC);
            if (!step(putUid.handle)) return false;
        } else {
            bindKey(dropUid.handle, keys[k]);
            if (!step(dropUid.handle)) return false;
        }
    }
    return true;
}

DiffOutcome WriteDifference(const fs::path& file, const ScheduleTable& table, SavedImage& image,
                            FileResult& failure) {
    std::error_code ec;
    if (!image.file.known || IdentityOf(file) != image.file || fs::exists(JournalOf(file), ec))
        return DiffOutcome::WriteWhole;
    Difference d = FindDifference(table, image);
    if (d.writes.empty() && d.deletes.empty()) return DiffOutcome::Written;
    // Past half the table a whole new file is as quick, and leaves no free pages behind.
    if (2 * (d.writes.size() + d.deletes.size()) > table.recordCount())
        return DiffOutcome::WriteWhole;

    Db db;
    if (sqlite3_open_v2(file.c_str(), &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return DiffOutcome::WriteWhole;
    auto exec = [&](const char* sql) {
        return sqlite3_exec(db.handle, sql, nullptr, nullptr, nullptr);
    };
    // The journal is synced before the file is changed and the file before the journal goes:
    // a kill or a power cut at any moment leaves the old contents or the new. A cache that holds
    // the whole transaction keeps SQLite from spilling pages early, each spill costing a sync.
    if (exec("PRAGMA journal_mode=DELETE;PRAGMA synchronous=FULL;PRAGMA cache_size=-32768;"
             "BEGIN IMMEDIATE;") != SQLITE_OK)
        return DiffOutcome::WriteWhole;
    // Still the file remembered, with its side tables (a file written before they existed
    // gets them from a whole write).
    long long highest = -1, sideTables = 0;
    if (!PragmaInt(db.handle, "SELECT ifnull(max(rowid),0) FROM schedule", highest) ||
        highest != d.highest ||
        !PragmaInt(db.handle,
                   "SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                   "name IN ('made_days','imported_events')",
                   sideTables) ||
        sideTables != 2) {
        exec("ROLLBACK");
        return DiffOutcome::WriteWhole;
    }

    int rc = SQLITE_OK;
    auto fail = [&](int code) {
        failure = WriteFail(file, WriteReason(db.handle, code));
        exec("ROLLBACK");
        return DiffOutcome::Failed;
    };
    {
        Stmt oldKey, remove, put;
        if ((rc = sqlite3_prepare_v2(db.handle, "SELECT \"标记\" FROM schedule WHERE rowid=?", -1,
                                     &oldKey.handle, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v2(db.handle, "DELETE FROM schedule WHERE rowid=?", -1,
                                     &remove.handle, nullptr)) != SQLITE_OK ||
            (rc = sqlite3_prepare_v2(db.handle, ReplaceSql().c_str(), -1, &put.handle, nullptr)) !=
                SQLITE_OK)
            return fail(rc);
        std::vector<std::string> keys;  // whose made_days row may change
        auto noteOldKey = [&](sqlite3_int64 rowid) {
            sqlite3_bind_int64(oldKey.handle, 1, rowid);
            if (sqlite3_step(oldKey.handle) == SQLITE_ROW)
                keys.push_back(ColumnText(oldKey.handle, 0));
            sqlite3_reset(oldKey.handle);
        };
        for (const sqlite3_int64 rowid : d.deletes) {
            noteOldKey(rowid);
            sqlite3_bind_int64(remove.handle, 1, rowid);
            if ((rc = sqlite3_step(remove.handle)) != SQLITE_DONE) return fail(rc);
            sqlite3_reset(remove.handle);
        }
        DateTexts buf;
        for (const auto& [index, rowid] : d.writes) {
            if (rowid <= d.highest) noteOldKey(rowid);
            const ScheduleRecord& r = table.record(index);
            keys.push_back(r.text(Field::Key));
            BindRecord(put.handle, r, buf);
            sqlite3_bind_int64(put.handle, static_cast<int>(kFieldCount) + 1, rowid);
            if ((rc = sqlite3_step(put.handle)) != SQLITE_DONE) return fail(rc);
            sqlite3_reset(put.handle);
        }
        if (!WriteSideRowsOf(db.handle, table, keys)) return fail(sqlite3_errcode(db.handle));
    }  // the statements end before the commit, so that the connection can close after it
    if ((rc = exec("COMMIT")) != SQLITE_OK) return fail(rc);
    if ((rc = db.close()) != SQLITE_OK) {
        failure = WriteFail(file, WriteReason(db.handle, rc));
        return DiffOutcome::Failed;
    }
    image.rows = std::move(d.next);
    image.file = IdentityOf(file);
    return DiffOutcome::Written;
}

// The whole table to file as a new file, after playing back what an interrupted save left.
FileResult WriteWhole(const fs::path& file, const ScheduleTable& table) {
    if (FileResult r = RecoverInterruptedSave(file); !r) return r;
    return ReplaceFileAtomically(
        file, [&](const fs::path& temp) { return BuildDatabase(temp, file, table); });
}

// Writes what changed since the program last wrote or read file, or the whole table.
FileResult SaveChanges(const fs::path& file, const ScheduleTable& table) {
    std::lock_guard lock(ImagesMutex());
    auto& images = Images();
    if (const auto it = images.find(ImageKey(file)); it != images.end()) {
        FileResult failure;
        switch (WriteDifference(file, table, it->second, failure)) {
            case DiffOutcome::Written:
                return {};
            case DiffOutcome::Failed:
                // The transaction was rolled back (or its journal will be played back): the
                // file holds what it held. A whole write may still get through, and reports
                // in its own words when it does not.
            case DiffOutcome::WriteWhole:
                break;
        }
        images.erase(it);
    }
    FileResult r = WriteWhole(file, table);
    if (r) Remember(file, table, nullptr, IdentityOf(file));
    return r;
}

}  // namespace

FileResult CheckTableFile(const fs::path& file) {
    Db db;
    if (auto r = OpenForReading(file, db); !r) return r;
    return CheckLayout(db.handle, file);
}

FileResult LoadTableFile(const fs::path& file, std::vector<ScheduleRecord>& records) {
    return LoadRows(file, records, nullptr);
}

namespace {

// A connection that reads the bytes of a whole file in memory where they are; nothing is
// written to them or anywhere else.
bool OpenImage(std::string_view bytes, Db& d) {
    if (sqlite3_open_v2(":memory:", &d.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return false;
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
    const auto size = static_cast<sqlite3_int64>(bytes.size());
    if (sqlite3_deserialize(d.handle, "main", data, size, size, SQLITE_DESERIALIZE_READONLY) !=
        SQLITE_OK)
        return false;
    KeepSmallPageCache(d.handle);
    return true;
}

}  // namespace

FileResult LoadTableImage(std::string_view bytes, const fs::path& name,
                          std::vector<ScheduleRecord>& records, bool* fromPages) {
    records.clear();
    if (fromPages) *fromPages = false;
    auto open = [&bytes](Db& d) { return OpenImage(bytes, d); };
    Db db;
    if (!open(db)) return ReadFail(name, "不是有效的日程文件（" + db.error() + "）");
    if (auto r = CheckLayout(db.handle, name, bytes.size()); !r) return r;
    const PartOpener openParts = [&](std::vector<Db>& more) {
        for (Db& d : more)
            if (!open(d)) return false;
        return true;
    };
    std::vector<MadeDaysRows> madeDays;
    FileResult r;
    if (ReadRowsFromPages(bytes, db.handle, records, madeDays)) {
        if (fromPages) *fromPages = true;
    } else {
        r = ReadRows(db.handle, name, openParts, records, nullptr, madeDays);
    }
    if (!r) {
        records.clear();
        return r;
    }
    ReadMadeDays(db.handle, records, madeDays.empty() ? nullptr : &madeDays);
    ReadImportedUids(db.handle, records);
    return r;
}

// --- a table image's records, one pass ---------------------------------------------------------
// The rows are walked twice, in the same parts: first for where each part's made_days rows
// start (the writer gives every record with a key and a window one row, in stored order),
// then for the records themselves, each made in its part's one room and given its kept days
// in step. Anything the whole read would take otherwise (rows in another order, a key two
// records share, a record without its row) sends the records to that read.

// The helpers are started once and kept (InParts), so that parts smaller than a load's are
// worth their thread.
constexpr size_t kImageRowsPerPart = 1000;

// The layout of an image proven from its pages, where its schema is exactly what this
// program writes: the tables' statements as ours keep them (so the fourteen columns in
// order), no object of another kind, and the field list row for row. Gives the roots of
// schedule and made_days (0 when there is none); false leaves the check to SQLite, which
// proves any other form of the layout or says what is wrong with it. (The file's length is
// proven by TablePages::open.)
bool LayoutFromPages(const TablePages& pages, uint32_t& scheduleRoot, uint32_t& madeRoot) {
    scheduleRoot = madeRoot = 0;
    std::vector<TablePages::Leaf> leaves;
    if (!pages.leaves(1, leaves)) return false;
    auto text = [](const StoredValue& v) -> std::optional<std::string_view> {
        if (v.kind != StoredValue::Kind::Text) return std::nullopt;
        return v.bytes;
    };
    auto without = [](std::string_view sql) { return sql.substr(0, sql.size() - 1); };
    const std::string_view madeSql = without(kMadeDaysSchema);
    const std::string_view importedSql = without(kImportedSchema);
    uint32_t fieldsRoot = 0;
    bool imported = false, madeIndex = false, importedIndex = false;
    std::vector<uint32_t> roots;
    std::string scratch;
    TablePages::Row row;
    for (const TablePages::Leaf& leaf : leaves) {
        for (uint32_t i = 0; i < leaf.rows; ++i) {
            if (!pages.row(leaf, i, scratch, row) || row.count != 5) return false;
            const auto type = text(row.values[0]);
            const auto name = text(row.values[1]);
            const auto table = text(row.values[2]);
            const StoredValue& root = row.values[3];
            // A root as SQLite takes one: past the schema's own page, inside the file, and no
            // other object's.
            if (!type || !name || !table || root.kind != StoredValue::Kind::Integer ||
                root.integer < 2 || root.integer > pages.pageCount())
                return false;
            const auto page = static_cast<uint32_t>(root.integer);
            if (std::find(roots.begin(), roots.end(), page) != roots.end()) return false;
            roots.push_back(page);
            const auto sql = text(row.values[4]);
            if (*type == "table" && *name == *table && sql) {
                uint32_t* slot = nullptr;
                if (*name == "fields" && *sql == kFieldsTableSql)
                    slot = &fieldsRoot;
                else if (*name == "schedule" && *sql == ScheduleTableSql())
                    slot = &scheduleRoot;
                else if (*name == "made_days" && *sql == madeSql)
                    slot = &madeRoot;
                else if (*name == "imported_events" && *sql == importedSql && !imported)
                    imported = true;
                else
                    return false;
                if (slot && *slot) return false;
                if (slot) *slot = page;
            } else if (*type == "index" && row.values[4].kind == StoredValue::Kind::Null &&
                       *table == "made_days" && *name == "sqlite_autoindex_made_days_1" &&
                       !madeIndex) {
                madeIndex = true;  // the keys' own index
            } else if (*type == "index" && row.values[4].kind == StoredValue::Kind::Null &&
                       *table == "imported_events" &&
                       *name == "sqlite_autoindex_imported_events_1" && !importedIndex) {
                importedIndex = true;
            } else {
                return false;
            }
        }
    }
    // Each table with a text key has its key's index, and each such index its table.
    if (!fieldsRoot || !scheduleRoot || (madeRoot != 0) != madeIndex || imported != importedIndex)
        return false;
    // The field list, row for row in rowid order.
    if (!pages.leaves(fieldsRoot, leaves)) return false;
    size_t n = 0;
    int64_t last = 0;
    for (const TablePages::Leaf& leaf : leaves) {
        for (uint32_t i = 0; i < leaf.rows; ++i, ++n) {
            if (n >= kFieldCount || !pages.row(leaf, i, scratch, row) || row.count != 3 ||
                (n > 0 && row.rowid <= last))
                return false;
            last = row.rowid;
            const FieldInfo& f = kFields[n];
            if (text(row.values[0]) != f.name || text(row.values[1]) != f.typeName ||
                row.values[2].kind != StoredValue::Kind::Integer ||
                row.values[2].integer != static_cast<int64_t>(f.width))
                return false;
        }
    }
    return n == kFieldCount;
}

struct ImageRecords::Pages {
    static constexpr uint32_t kNoRow = UINT32_MAX;

    std::string_view bytes;
    fs::path name;
    TablePages pages;
    LeafParts schedule;
    LeafParts made;  // the made_days rows (walked in step with the records, never held)
    bool hasMadeDays = false;
    std::vector<size_t> madeFrom;  // per part of schedule: the made_days row it starts at
    std::vector<int64_t> madeFirst, madeLast;  // per part: the rowids of its made_days rows
    std::vector<uint32_t> madeOf;  // per record: its made_days row, or kNoRow (by visit)
    // Per record: the record made by record(), or null; taken and set through atomic_ref,
    // so that records are made on several threads at once.
    std::vector<ScheduleRecord*> again;

    Pages() = default;
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;
    ~Pages() {
        for (ScheduleRecord* r : again) delete r;
    }

    // made_days row g, read from its page; false for a row the in-step match stops at (the
    // whole read then matches by key).
    bool madeRow(size_t g, std::string& scratch, TablePages::Row& row, std::string_view& key,
                 ScheduleRecord::KeptDays& kept) const {
        const size_t leaf =
            static_cast<size_t>(std::upper_bound(made.firstRow.begin(), made.firstRow.end(), g) -
                                made.firstRow.begin()) -
            1;
        if (leaf >= made.leaves.size() ||
            !pages.row(made.leaves[leaf], static_cast<uint32_t>(g - made.firstRow[leaf]), scratch,
                       row))
            return false;
        MadeDaysValues m;
        if (!ReadMadeDaysRow(row, m) || m.key.empty()) return false;
        const auto days = KeptDaysOf(m.startDay, m.endDay, m.start, m.end);
        if (!days) return false;
        key = m.key;
        kept = *days;
        return true;
    }

    // Finds the rows and where each part's made_days rows start; false when they must be read
    // whole. The pages are open; root and madeRoot (0 when there is none) are the tables'
    // roots.
    bool find(uint32_t root, uint32_t madeRoot) {
        if (!root || !pages.leaves(root, schedule.leaves)) return false;
        schedule.split(1);
        const size_t rows = schedule.rows();
        if (rows > bytes.size() / 16) return false;  // a damaged count (ReadRowsFromPages)
        schedule.split(PartsForRows(rows, kImageRowsPerPart));
        // Without made_days (or without a row in it) no record has kept days, as the whole
        // read finds too; one that cannot be walked is read whole.
        hasMadeDays = madeRoot != 0;
        if (hasMadeDays) {
            if (!pages.leaves(madeRoot, made.leaves)) return false;
            made.split(1);
            hasMadeDays = made.rows() > 0;
        }
        // Without made_days rows there is nothing to count: the rows are proven as they are
        // handed over.
        if (!hasMadeDays) {
            madeFrom.assign(schedule.parts() + 1, 0);
            return true;
        }
        std::vector<size_t> counts(schedule.parts(), 0);
        std::vector<int64_t> first(schedule.parts()), last(schedule.parts());
        std::vector<uint8_t> read(schedule.parts(), 0);
        size_t fieldAt[3] = {};
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (kFields[i].field == Field::Key) fieldAt[0] = i;
            if (kFields[i].field == Field::StartDate) fieldAt[1] = i;
            if (kFields[i].field == Field::EndDate) fieldAt[2] = i;
        }
        try {
            InParts(schedule.parts(), schedule.parts(), [&](size_t, size_t from, size_t to) {
                for (size_t k = from; k < to; ++k) {
                    ScheduleRecord scratch;
                    size_t withRow = 0;  // counted here: the parts' counts share a cache line
                    read[k] = ReadLeafPart(
                        pages, schedule, k, first[k], last[k],
                        [&](size_t, const TablePages::Row& row) {
                            if (row.count != kFieldCount) return false;
                            for (size_t i = 0; i < kFieldCount; ++i) {
                                const auto kind = row.values[i].kind;
                                if (kind != StoredValue::Kind::Null &&
                                    kind != StoredValue::Kind::Text &&
                                    kind != StoredValue::Kind::Blob)
                                    return false;
                            }
                            scratch.clearAll();
                            for (const size_t i : fieldAt)
                                if (row.values[i].kind != StoredValue::Kind::Null)
                                    StoreColumn(scratch, kFields[i].field, row.values[i].bytes);
                            if (HasMadeDaysRow(scratch)) ++withRow;
                            return true;
                        });
                    counts[k] = withRow;
                }
            });
        } catch (const std::exception&) {
            return false;
        }
        if (std::find(read.begin(), read.end(), 0) != read.end() ||
            !PartsInOrder(schedule, first, last))
            return false;
        madeFrom.assign(1, 0);
        for (const size_t n : counts) madeFrom.push_back(madeFrom.back() + n);
        // Every record with a window has its row, and every row its record.
        return !hasMadeDays || madeFrom.back() == made.rows();
    }

    // Hands the records of part k over; false when one of them is not what the whole read
    // makes of it. The part's made_days rows are read as its records come.
    template <class Each>
    bool visitPart(size_t k, const Each& each) {
        ScheduleRecord scratch;
        size_t next = madeFrom[k];
        // The made_days row at next, once read.
        std::string madeScratch;
        TablePages::Row madeRowValues;
        std::string_view madeKey;
        ScheduleRecord::KeptDays kept;
        size_t readAt = SIZE_MAX;
        bool anyMade = false;
        const bool whole = ReadLeafPart(
            pages, schedule, k, rowFirst[k], rowLast[k],
            [&](size_t at, const TablePages::Row& row) {
                scratch.clearAll();
                if (!TakeScheduleRow(row, scratch)) return false;
                if (hasMadeDays) {
                    const bool hasRow = HasMadeDaysRow(scratch);
                    if (hasRow && next >= madeFrom[k + 1]) return false;
                    if (next < made.rows()) {
                        if (readAt != next) {
                            if (!madeRow(next, madeScratch, madeRowValues, madeKey, kept))
                                return false;
                            readAt = next;
                        }
                        // The whole read gives a row to the first record with its key.
                        if (hasRow != (scratch.text(Field::Key) == madeKey)) return false;
                        if (hasRow) {
                            // made_days in rowid order within the part (across the parts
                            // after).
                            const int64_t rowid = madeRowValues.rowid;
                            if (anyMade && rowid <= madeLast[k]) return false;
                            if (!anyMade) madeFirst[k] = rowid;
                            anyMade = true;
                            madeLast[k] = rowid;
                            scratch.setKeptDays(kept);
                            madeOf[at] = static_cast<uint32_t>(next++);
                        }
                    }
                }
                each(k, at, scratch);
                return true;
            });
        hadMade[k] = anyMade;
        return whole && (!hasMadeDays || next == madeFrom[k + 1]);
    }
    std::vector<uint8_t> hadMade;            // per part: whether it read made_days rows of its own
    std::vector<int64_t> rowFirst, rowLast;  // per part: the rowids of its schedule rows
};

ImageRecords::ImageRecords() = default;
ImageRecords::~ImageRecords() = default;

FileResult ImageRecords::open(std::string_view bytes, const fs::path& name) {
    pages_.reset();
    records_.clear();
    auto pages = std::make_unique<Pages>();
    pages->bytes = bytes;
    pages->name = name;
    uint32_t root = 0, madeRoot = 0;
    // A file in the layout exactly as written here is proven from its pages; any other is
    // opened by SQLite, which proves the layout or says what is wrong.
    // The schema's format number (header bytes 44..47) as SQLite reads files: 1 to 4.
    const bool knownFormat = bytes.size() >= 48 && bytes[44] == 0 && bytes[45] == 0 &&
                             bytes[46] == 0 && bytes[47] >= 1 && bytes[47] <= 4;
    if (!knownFormat || !pages->pages.open(bytes) ||
        !LayoutFromPages(pages->pages, root, madeRoot)) {
        Db db;
        if (!OpenImage(bytes, db))
            return ReadFail(name, "不是有效的日程文件（" + db.error() + "）");
        if (auto r = CheckLayout(db.handle, name, bytes.size()); !r) return r;
        if (!pages->pages.open(bytes)) return LoadTableImage(bytes, name, records_);
        root = RootPageOf(db.handle, "schedule");
        madeRoot = RootPageOf(db.handle, "made_days");
    }
    if (pages->find(root, madeRoot)) {
        pages_ = std::move(pages);
        return {};
    }
    return LoadTableImage(bytes, name, records_);
}

size_t ImageRecords::size() const {
    return pages_ ? pages_->schedule.rows() : records_.size();
}

bool ImageRecords::fromPages() const {
    return pages_ != nullptr;
}

FileResult ImageRecords::visit(
    const std::function<void(size_t)>& sized,
    const std::function<void(size_t, size_t, const ScheduleRecord&)>& each) {
    if (pages_) {
        sized(pages_->schedule.rows());
        Pages& p = *pages_;
        p.madeOf.clear();
        if (p.hasMadeDays) {
            ReserveLarge(p.madeOf, p.schedule.rows());
            p.madeOf.assign(p.schedule.rows(), Pages::kNoRow);
        }
        for (ScheduleRecord*& r : p.again) {
            delete r;
            r = nullptr;
        }
        ReserveLarge(p.again, p.schedule.rows());
        p.again.resize(p.schedule.rows(), nullptr);
        std::vector<uint8_t> whole(p.schedule.parts(), 0);
        p.madeFirst.assign(whole.size(), 0);
        p.madeLast.assign(whole.size(), 0);
        p.hadMade.assign(whole.size(), 0);
        p.rowFirst.assign(whole.size(), 0);
        p.rowLast.assign(whole.size(), 0);
        InParts(whole.size(), whole.size(), [&](size_t, size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) whole[k] = p.visitPart(k, each);
        });
        // The parts' rows, and their made_days rows, one after another in rowid order.
        bool inOrder = PartsInOrder(p.schedule, p.rowFirst, p.rowLast);
        bool any = false;
        int64_t before = 0;
        for (size_t k = 0; k < whole.size(); ++k) {
            if (!p.hadMade[k]) continue;
            if (any && p.madeFirst[k] <= before) inOrder = false;
            any = true;
            before = p.madeLast[k];
        }
        if (inOrder && std::find(whole.begin(), whole.end(), 0) == whole.end()) return {};
        // Read whole, and every record handed over again.
        const std::string_view bytes = p.bytes;
        const fs::path name = p.name;
        pages_.reset();
        if (FileResult r = LoadTableImage(bytes, name, records_); !r) return r;
    }
    sized(records_.size());
    InParts(PartsForRows(records_.size(), kRowsPerPart), records_.size(),
            [&](size_t k, size_t from, size_t to) {
                for (size_t i = from; i < to; ++i) each(k, i, records_[i]);
            });
    return {};
}

bool ImageRecords::make(size_t index, ScheduleRecord& into) const {
    if (!pages_) {
        if (index >= records_.size()) return false;
        into = records_[index];
        return true;
    }
    const Pages& p = *pages_;
    if (index >= p.schedule.rows() || index >= p.again.size()) return false;
    const size_t leaf = static_cast<size_t>(std::upper_bound(p.schedule.firstRow.begin(),
                                                             p.schedule.firstRow.end(), index) -
                                            p.schedule.firstRow.begin()) -
                        1;
    thread_local std::string scratch;
    TablePages::Row row;
    into.clearAll();
    if (leaf >= p.schedule.leaves.size() ||
        !p.pages.row(p.schedule.leaves[leaf],
                     static_cast<uint32_t>(index - p.schedule.firstRow[leaf]), scratch, row) ||
        !TakeScheduleRow(row, into))
        return false;
    if (const uint32_t g = p.hasMadeDays ? p.madeOf[index] : Pages::kNoRow; g != Pages::kNoRow) {
        std::string_view key;
        ScheduleRecord::KeptDays kept;
        if (!p.madeRow(g, scratch, row, key, kept)) return false;
        into.setKeptDays(kept);
    }
    return true;
}

const ScheduleRecord* ImageRecords::record(size_t index) {
    if (!pages_) return index < records_.size() ? &records_[index] : nullptr;
    Pages& p = *pages_;
    if (index >= p.schedule.rows() || index >= p.again.size()) return nullptr;
    std::atomic_ref<ScheduleRecord*> slot(p.again[index]);
    if (ScheduleRecord* made = slot.load(std::memory_order_acquire)) return made;
    auto r = std::make_unique<ScheduleRecord>();
    if (!make(index, *r)) return nullptr;
    // Another thread may have made it meanwhile: the first one made stays.
    ScheduleRecord* before = nullptr;
    if (slot.compare_exchange_strong(before, r.get(), std::memory_order_acq_rel))
        return r.release();
    return before;
}

FileResult WriteTableFile(const fs::path& file, const ScheduleTable& table) {
    std::lock_guard lock(ImagesMutex());
    Forget(file);
    return WriteWhole(file, table);
}

FileResult WriteEmptyTableFile(const fs::path& file) {
    return WriteTableFile(file, ScheduleTable{});
}

FileResult LoadTemplate(const fs::path& templateFile, ScheduleTable& table) {
    table.clear();
    return CheckTableFile(templateFile);
}

OpenResult OpenScheduleAtStartup(ScheduleTable& table, const TableFiles& files, const Clock& clock,
                                 const ChooseNewerBackup& choose) {
    table.clear();
    table.setFileName({});
    const fs::path user = files.user();
    const fs::path backup = files.backup();
    std::error_code ec;
    const bool haveUser = fs::exists(user, ec);
    const bool haveBackup = fs::exists(backup, ec);
    OpenResult result;
    if (!haveUser && !haveBackup) {
        result.outcome = OpenOutcome::NoFiles;
        result.message = "找不到日程文件 " + Name(user) + " 和备份文件 " + Name(backup) + "。";
        return result;
    }

    std::vector<ScheduleRecord> records;
    std::vector<sqlite3_int64> rowids;
    const fs::path opened = haveUser ? user : backup;
    const FileIdentity openedIdentity = IdentityOf(opened);
    const FileResult first = LoadRows(opened, records, &rowids);
    if (first) {
        if (haveUser && haveBackup && ModifiedLater(backup, user) &&
            BackupDiffers(user, backup, records)) {
            NewerBackupFound found{user,
                                   backup,
                                   ModifiedTimeText(user),
                                   ModifiedTimeText(backup),
                                   AsideName(user, "older", clock.now()),
                                   AsideName(backup, "newer", clock.now())};
            if (choose && choose(found)) {
                fs::path aside;
                if (ReplaceUserFile(table, files, backup, "older", clock.now(), aside)) {
                    result.outcome = OpenOutcome::NewerBackup;
                    result.keptAside = aside;
                    return result;
                }
            }
            // user.cds stays; the backup's records are kept under another name.
            if (CopyFileAtomically(backup, found.backupAside)) result.keptAside = found.backupAside;
        }
        table.assign(std::move(records));
        table.setFileName(opened);
        {
            std::lock_guard lock(ImagesMutex());
            Remember(opened, table, &rowids, openedIdentity);
        }
        result.outcome = haveUser ? OpenOutcome::Opened : OpenOutcome::OpenedBackup;
        return result;
    }

    // The file could not be read. The repair needs a readable backup; without one nothing is
    // touched, so that both files stay for the user (or a later program) to rescue.
    result.outcome = OpenOutcome::Failed;
    if (!haveUser) {
        result.message =
            "日程文件 " + Name(user) + " 不存在，备份文件也无法读取。\n" + first.message;
        return result;
    }
    if (!haveBackup) {
        result.message =
            "日程文件无法读取，且没有备份文件 " + Name(backup) + "。\n" + first.message;
        return result;
    }
    std::vector<ScheduleRecord> saved;
    const FileResult second = LoadTableFile(backup, saved);
    if (!second) {
        result.message = "日程文件 " + Name(user) + " 和备份文件 " + Name(backup) +
                         " 都无法读取。\n" + first.message + "\n" + second.message;
        return result;
    }

    const fs::path aside = AsideName(user, "damaged", clock.now());
    fs::rename(user, aside, ec);
    if (ec) {
        result.message =
            first.message + "\n无法将损坏的文件改名保留为 " + Name(aside) + "：" + ec.message();
        return result;
    }
    if (FileResult copied = CopyFileAtomically(backup, user); !copied) {
        fs::rename(aside, user, ec);  // put things back as they were
        result.message = first.message + "\n无法用备份文件恢复：" + copied.message;
        return result;
    }
    records.clear();
    if (FileResult reopened = LoadTableFile(user, records); !reopened) {
        result.message = reopened.message;
        return result;
    }
    table.assign(std::move(records));
    table.setFileName(user);
    result.outcome = OpenOutcome::Repaired;
    result.message = first.message;
    result.keptAside = aside;
    result.backupTime = ModifiedTimeText(backup);
    return result;
}

FileResult WriteRescueFile(const ScheduleTable& table, const fs::path& folder, const Clock& clock,
                           fs::path& path) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    path = AsideName(folder / kUserFileName, "rescue", clock.now());
    return WriteTableFile(path, table);
}

std::vector<fs::path> FindRescueFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    const std::string prefix = std::string(kUserFileName) + ".rescue-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.find('.', prefix.size()) != std::string::npos)
            continue;
        if (entry.is_regular_file(ec)) found.push_back(entry.path());
    }
    // The stamps sort as the moments they were written.
    std::sort(found.begin(), found.end());
    return found;
}

FileResult RestoreRescueFile(ScheduleTable& table, const TableFiles& files, const fs::path& rescue,
                             const Clock& clock, fs::path& keptAside) {
    if (FileResult r = ReplaceUserFile(table, files, rescue, "replaced", clock.now(), keptAside);
        !r)
        return r;
    std::error_code ec;
    fs::remove(rescue, ec);
    return {};
}

FileResult KeepRescueFile(const fs::path& rescue, fs::path& kept) {
    kept = rescue;
    kept += ".kept";
    std::error_code ec;
    fs::rename(rescue, kept, ec);
    if (ec)
        return FileResult::Fail("无法改名 " + Name(rescue) + "：" + SystemErrorText(ec.value()));
    return {};
}

struct SaveSizeJob {
    fs::path file;
    StagingTable staging;
    bool hadCurrent = false;
    std::string key;
    uint64_t change = 0;  // the table's lastChange() when it was copied
    std::vector<ScheduleRecord> records;
    std::vector<sqlite3_int64> rowids;
    FileIdentity identity;
};

std::shared_ptr<SaveSizeJob> BeginSaveSize(ScheduleTable& table, const TableFiles& files,
                                           const Clock& clock, FileResult& result,
                                           const std::function<void(int ms)>& wait) {
    auto job = std::make_shared<SaveSizeJob>();
    result = LoadTemplate(files.templ(), job->staging);
    if (!result) {
        if (wait) wait(500);
        result = LoadTemplate(files.templ(), job->staging);
        if (!result) return nullptr;
    }
    ControlsSuspended quiet(table);
    table.post();
    job->file = files.user();
    job->hadCurrent = !table.isEmpty();
    job->key = job->hadCurrent ? table.text(Field::Key) : std::string();
    CopyRecords(table, job->staging, clock.now());
    job->change = table.lastChange();
    return job;
}

FileResult WriteSaveSize(SaveSizeJob& job) {
    if (FileResult written = WriteTableFile(job.file, job.staging); !written) return written;
    // The copy is on disk: its memory goes before the reload, so that a large table is held
    // twice at most, not three times.
    job.staging.clear();
    job.identity = IdentityOf(job.file);
    return LoadRows(job.file, job.records, &job.rowids);
}

bool EndSaveSize(ScheduleTable& table, SaveSizeJob& job) {
    // A table changed since it was copied keeps its records; the file, which no longer holds
    // them, is written whole by the next save (WriteTableFile forgot what it held).
    if (table.lastChange() != job.change) return false;
    ControlsSuspended quiet(table);
    table.assign(std::move(job.records));
    {
        std::lock_guard lock(ImagesMutex());
        Remember(job.file, table, &job.rowids, job.identity);
    }
    if (job.hadCurrent) table.locate(job.key);
    return true;
}

FileResult save_size(ScheduleTable& table, const TableFiles& files, const Clock& clock,
                     const std::function<void(int ms)>& wait) {
    FileResult result;
    const std::shared_ptr<SaveSizeJob> job = BeginSaveSize(table, files, clock, result, wait);
    if (!job) return result;
    if (FileResult written = WriteSaveSize(*job); !written) return written;
    EndSaveSize(table, *job);
    return {};
}

FileResult SaveToBackup(const ScheduleTable& table, const TableFiles& files) {
    return WriteTableFile(files.backup(), table);
}

size_t PendingSaveRows(const ScheduleTable& table, const TableFiles& files) {
    const fs::path file = files.user();
    std::lock_guard lock(ImagesMutex());
    const auto it = Images().find(ImageKey(file));
    std::error_code ec;
    if (it == Images().end() || !it->second.file.known || IdentityOf(file) != it->second.file ||
        fs::exists(JournalOf(file), ec))
        return table.recordCount();
    const Difference d = FindDifference(table, it->second);
    const size_t rows = d.writes.size() + d.deletes.size();
    // The same rule as the save's own: past half the table it writes the whole file.
    return 2 * rows > table.recordCount() ? table.recordCount() : rows;
}

FileResult SaveDirect(const ScheduleTable& table, const TableFiles& files) {
    return SaveChanges(files.user(), table);
}

FileResult SaveToOwnFile(const ScheduleTable& table) {
    if (table.fileName().empty()) return FileResult::Fail("日程表没有打开的文件，未保存。");
    return SaveChanges(table.fileName(), table);
}

FileResult copyto3(ScheduleTable& schedule, DisplayTable& display, const TableFiles& files,
                   DateValue now) {
    if (FileResult r = LoadTemplate(files.templ(), display); !r) return r;
    CopyRecords(schedule, display, now);
    return {};
}

}  // namespace quillet
