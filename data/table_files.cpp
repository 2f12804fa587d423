#include "data/table_files.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "core/date_value.h"
#include "core/gb18030.h"
#include "core/regular_file.h"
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

const std::string& SchemaSql() {
    static const std::string sql = [] {
        std::string s =
            "CREATE TABLE fields(name TEXT NOT NULL, type TEXT NOT NULL, width INTEGER NOT "
            "NULL);CREATE TABLE schedule(";
        for (size_t i = 0; i < kFieldCount; ++i) {
            if (i) s += ", ";
            s += Quoted(kFields[i].name) + " TEXT NOT NULL DEFAULT ''";
        }
        s += ");";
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

FileResult OpenForReading(const fs::path& file, Db& db) {
    // SQLite opens the file by its name and would wait for ever on a FIFO: anything but a
    // regular file is refused before, like a damaged file.
    if (const FileRead r = CheckRegularFile(file); !r) return ReadFail(file, r.reason());
    // One thread reads through one connection, so SQLite's own locking around every column
    // read is pure cost; it is most of the load of a large table.
    if (sqlite3_open_v2(file.c_str(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return ReadFail(file, db.error());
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
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        ScheduleRecord& r = slotFor(sqlite3_column_int64(st.handle, 0));
        for (size_t i = 0; i < kFieldCount; ++i) {
            const Field f = kFields[i].field;
            const int col = static_cast<int>(i) + 1;
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle, col));
            if (!p) continue;
            const std::string_view text(p,
                                        static_cast<size_t>(sqlite3_column_bytes(st.handle, col)));
            if (IsTextField(f)) {
                if (IsValidUtf8(text))
                    r.setText(f, text);
                else
                    r.setText(f, SanitizeUtf8(text));
            } else {
                StoreDateText(r, f, text);
            }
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

// A large table is read in parts, each through a connection of its own on a thread of its own:
// SQLite's column reads are most of a load, and one connection reads on one core only.
constexpr long long kRowsPerPart = 10000;
constexpr long long kMostParts = 4;

// Opens the connections for the further parts of a read; false when the parts cannot be read
// through them (then one connection reads all).
using PartOpener = std::function<bool(std::vector<Db>&)>;

// Reads every row.
FileResult ReadRows(sqlite3* db, const fs::path& file, const PartOpener& openParts,
                    std::vector<ScheduleRecord>& records) {
    long long lo = 0, hi = -1;
    {
        Stmt st;
        if (sqlite3_prepare_v2(db, "SELECT min(rowid), max(rowid) FROM schedule", -1, &st.handle,
                               nullptr) != SQLITE_OK)
            return ReadFail(file, sqlite3_errmsg(db));
        if (sqlite3_step(st.handle) == SQLITE_ROW &&
            sqlite3_column_type(st.handle, 0) != SQLITE_NULL) {
            lo = sqlite3_column_int64(st.handle, 0);
            hi = sqlite3_column_int64(st.handle, 1);
        }
    }
    if (hi < lo) return {};  // no rows
    const long long span = hi - lo + 1;
    const long long cores = std::max(1u, std::thread::hardware_concurrency());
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
            records.resize(static_cast<size_t>(span));
            std::vector<uint8_t> filled(static_cast<size_t>(span), 0);
            std::vector<FileResult> results(static_cast<size_t>(parts));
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
            size_t kept = 0;
            for (size_t i = 0; i < records.size(); ++i) {
                if (!filled[i]) continue;
                if (kept != i) records[kept] = std::move(records[i]);
                ++kept;
            }
            records.resize(kept);
            return {};
        }
    }
    records.reserve(static_cast<size_t>(std::min<long long>(span, 1 << 22)));
    return ReadRowRange(db, file, lo, hi,
                        [&records](long long) -> ScheduleRecord& { return records.emplace_back(); });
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
        const long long a = sqlite3_column_int64(st.handle, 1);
        const long long b = sqlite3_column_int64(st.handle, 2);
        if (!start || !end || a < 1 || a > 31 || b < 1 || b > 31) continue;
        kept[ColumnText(st.handle, 0)] = ScheduleRecord::KeptDays{
            MadeDays{static_cast<int>(a), static_cast<int>(b)}, *start, *end};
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

void ReadMadeDays(sqlite3* db, std::vector<ScheduleRecord>& records) {
    // The rows are matched in step with the records, as the writer wrote them, without looking
    // a key up: that costs a fifth of a large load. Rows in any other order, a key that two
    // records share, or a record without its row are matched by key instead.
    Stmt st;
    const std::string inOrder = std::string(kMadeDaysSelect) + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, inOrder.c_str(), -1, &st.handle, nullptr) != SQLITE_OK) return;
    size_t next = 0;
    bool inStep = true;
    while (inStep && sqlite3_step(st.handle) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle, 0));
        const std::string_view key(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st.handle, 0)));
        const auto start = StoredDate(ColumnText(st.handle, 3));
        const auto end = StoredDate(ColumnText(st.handle, 4));
        const long long a = sqlite3_column_int64(st.handle, 1);
        const long long b = sqlite3_column_int64(st.handle, 2);
        if (!start || !end || a < 1 || a > 31 || b < 1 || b > 31 || key.empty()) {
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
        records[next++].setKeptDays(ScheduleRecord::KeptDays{
            MadeDays{static_cast<int>(a), static_cast<int>(b)}, *start, *end});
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
    if (auto r = exec("PRAGMA journal_mode=OFF;PRAGMA synchronous=OFF;"
                      "PRAGMA locking_mode=EXCLUSIVE;PRAGMA cache_size=-32768;BEGIN;");
        !r)
        return r;
    if (auto r = exec(SchemaSql().c_str()); !r) return r;
    {
        Stmt st;
        if (const int rc =
                sqlite3_prepare_v2(db.handle, InsertSql().c_str(), -1, &st.handle, nullptr);
            rc != SQLITE_OK)
            return WriteFail(target, WriteReason(db.handle, rc));
        char buf[4][32];
        for (size_t n = 0; n < table.recordCount(); ++n) {
            const ScheduleRecord& r = table.record(n);
            int dateSlot = 0;
            for (size_t i = 0; i < kFieldCount; ++i) {
                const Field f = kFields[i].field;
                const int col = static_cast<int>(i) + 1;
                if (IsTextField(f)) {
                    const std::string& t = r.text(f);
                    sqlite3_bind_text(st.handle, col, t.data(), static_cast<int>(t.size()),
                                      SQLITE_STATIC);
                } else if (const auto v = r.date(f)) {
                    char* b = buf[dateSlot++];
                    FormatStored(f, *v, b, sizeof buf[0]);
                    sqlite3_bind_text(st.handle, col, b, -1, SQLITE_STATIC);
                } else if (f == Field::Time && r.timeUnreadable()) {
                    const std::string& t = r.text(f);
                    sqlite3_bind_text(st.handle, col, t.data(), static_cast<int>(t.size()),
                                      SQLITE_STATIC);
                } else {
                    sqlite3_bind_text(st.handle, col, "", 0, SQLITE_STATIC);
                }
            }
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
        char start[32], end[32];
        for (size_t n = 0; n < table.recordCount(); ++n) {
            const ScheduleRecord& r = table.record(n);
            const auto s = r.date(Field::StartDate), e = r.date(Field::EndDate);
            const std::string& key = r.text(Field::Key);
            const MadeDays days = r.madeDays();
            if (key.empty() || !s || !e || days.start < 1 || days.end < 1) continue;
            FormatStored(Field::StartDate, *s, start, sizeof start);
            FormatStored(Field::EndDate, *e, end, sizeof end);
            sqlite3_bind_text(st.handle, 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(st.handle, 2, days.start);
            sqlite3_bind_int(st.handle, 3, days.end);
            sqlite3_bind_text(st.handle, 4, start, -1, SQLITE_STATIC);
            sqlite3_bind_text(st.handle, 5, end, -1, SQLITE_STATIC);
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

// Whether the backup holds other records than the user file: only asked when the backup was
// written later, which the ordinary saves never leave with different contents.
bool BackupDiffers(const fs::path& user, const fs::path& backup,
                   const std::vector<ScheduleRecord>& userRecords) {
    // Only regular files are read: a FIFO in the backup's place would block the start.
    std::error_code ec;
    if (!fs::is_regular_file(user, ec) || !fs::is_regular_file(backup, ec)) return false;
    std::string a, b;
    if (ReadWholeFile(user, a) && ReadWholeFile(backup, b) && a == b) return false;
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

}  // namespace

FileResult CheckTableFile(const fs::path& file) {
    Db db;
    if (auto r = OpenForReading(file, db); !r) return r;
    return CheckLayout(db.handle, file);
}

FileResult LoadTableFile(const fs::path& file, std::vector<ScheduleRecord>& records) {
    records.clear();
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
    FileResult r = ReadRows(db.handle, file, openParts, records);
    if (!r) {
        records.clear();
        return r;
    }
    ReadMadeDays(db.handle, records);
    ReadImportedUids(db.handle, records);
    return r;
}

FileResult LoadTableImage(std::string_view bytes, const fs::path& name,
                          std::vector<ScheduleRecord>& records) {
    records.clear();
    // SQLite reads the bytes where they are; nothing is written to them or anywhere else.
    auto open = [&bytes](Db& d) {
        if (sqlite3_open_v2(":memory:", &d.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            return false;
        auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        const auto size = static_cast<sqlite3_int64>(bytes.size());
        return sqlite3_deserialize(d.handle, "main", data, size, size,
                                   SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
    };
    Db db;
    if (!open(db)) return ReadFail(name, "不是有效的日程文件（" + db.error() + "）");
    if (auto r = CheckLayout(db.handle, name, bytes.size()); !r) return r;
    const PartOpener openParts = [&](std::vector<Db>& more) {
        for (Db& d : more)
            if (!open(d)) return false;
        return true;
    };
    FileResult r = ReadRows(db.handle, name, openParts, records);
    if (!r) {
        records.clear();
        return r;
    }
    ReadMadeDays(db.handle, records);
    ReadImportedUids(db.handle, records);
    return r;
}

FileResult WriteTableFile(const fs::path& file, const ScheduleTable& table) {
    return ReplaceFileAtomically(
        file, [&](const fs::path& temp) { return BuildDatabase(temp, file, table); });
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
    const FileResult first = LoadTableFile(haveUser ? user : backup, records);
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
        table.setFileName(haveUser ? user : backup);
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

FileResult save_size(ScheduleTable& table, const TableFiles& files, const Clock& clock,
                     const std::function<void(int ms)>& wait) {
    ControlsSuspended quiet(table);
    StagingTable staging;
    FileResult loaded = LoadTemplate(files.templ(), staging);
    if (!loaded) {
        if (wait) wait(500);
        loaded = LoadTemplate(files.templ(), staging);
        if (!loaded) return loaded;
    }
    table.post();
    const bool hadCurrent = !table.isEmpty();
    const std::string key = hadCurrent ? table.text(Field::Key) : std::string();
    CopyRecords(table, staging, clock.now());
    if (FileResult written = WriteTableFile(files.user(), staging); !written) return written;

    std::vector<ScheduleRecord> records;
    if (FileResult reread = LoadTableFile(files.user(), records); !reread) return reread;
    table.assign(std::move(records));
    if (hadCurrent) table.locate(key);
    return {};
}

FileResult SaveToBackup(const ScheduleTable& table, const TableFiles& files) {
    return WriteTableFile(files.backup(), table);
}

FileResult SaveDirect(const ScheduleTable& table, const TableFiles& files) {
    return WriteTableFile(files.user(), table);
}

FileResult SaveToOwnFile(const ScheduleTable& table) {
    if (table.fileName().empty()) return FileResult::Fail("日程表没有打开的文件，未保存。");
    return WriteTableFile(table.fileName(), table);
}

FileResult copyto3(ScheduleTable& schedule, DisplayTable& display, const TableFiles& files,
                   DateValue now) {
    if (FileResult r = LoadTemplate(files.templ(), display); !r) return r;
    CopyRecords(schedule, display, now);
    return {};
}

}  // namespace quillet
