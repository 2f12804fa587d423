// The pieces every table file read and write shares (see table_sql.h).
#include "data/table_sql.h"

#include <sys/stat.h>

#include <cstdio>
#include <system_error>

#include "core/gb18030.h"
#include "data/utf8.h"

namespace quillet::tablesql {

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
namespace {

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

}  // namespace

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

std::string Name(const fs::path& file) {
    return file.string();
}

FileResult ReadFail(const fs::path& file, const std::string& why) {
    return FileResult::Fail("无法读取日程文件 " + Name(file) + "：" + why);
}

FileResult WriteFail(const fs::path& file, const std::string& why) {
    return FileResult::Fail("无法写入日程文件 " + Name(file) + "：" + why);
}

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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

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
FileIdentity IdentityOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size,
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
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

bool HasHolidayRow(const ScheduleRecord& r) {
    const RecordRules& rules = r.rules();
    return !r.text(Field::Key).empty() &&
           (rules.holidays != HolidayRule::AsUsual || rules.officialWorkdays);
}

void BindHolidayRow(sqlite3_stmt* st, const ScheduleRecord& r) {
    const std::string& key = r.text(Field::Key);
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(r.rules().holidays));
    sqlite3_bind_int(st, 3, r.rules().officialWorkdays ? 1 : 0);
}

std::optional<RecordLunarChoice> LunarChoiceOfRow(long long leap, long long missing,
                                                  long long thirtieth) {
    if (leap < 0 || leap > 2 || missing < 0 || missing > 1 || thirtieth < 0 || thirtieth > 1)
        return std::nullopt;
    return RecordLunarChoice{static_cast<LeapMonthChoice>(leap),
                             static_cast<MissingDayChoice>(missing), thirtieth == 1};
}
void BindLunarChoice(sqlite3_stmt* st, const std::string& key, const RecordLunarChoice& choice) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, static_cast<int>(choice.leap));
    sqlite3_bind_int(st, 3, static_cast<int>(choice.missing));
    sqlite3_bind_int(st, 4, choice.thirtieth ? 1 : 0);
}

const KeyedSideTable kHolidayRulesTable = {"holiday_rules",     kHolidayRulesSchema,
                                           kHolidayRulesInsert, kHolidayRulesDelete,
                                           HasHolidayRow,       BindHolidayRow};
const KeyedSideTable kLunarChoicesTable = {
    "lunar_choices",
    kLunarChoicesSchema,
    kLunarChoicesInsert,
    kLunarChoicesDelete,
    [](const ScheduleRecord& r) { return !r.text(Field::Key).empty() && r.rules().lunar; },
    [](sqlite3_stmt* st, const ScheduleRecord& r) {
        BindLunarChoice(st, r.text(Field::Key), *r.rules().lunar);
    }};

void BindMadeDays(sqlite3_stmt* st, const MadeDaysRow& row) {
    sqlite3_bind_text(st, 1, row.key->data(), static_cast<int>(row.key->size()), SQLITE_STATIC);
    sqlite3_bind_int(st, 2, row.days.start);
    sqlite3_bind_int(st, 3, row.days.end);
    sqlite3_bind_text(st, 4, row.start, -1, SQLITE_STATIC);
    sqlite3_bind_text(st, 5, row.end, -1, SQLITE_STATIC);
}
namespace {

std::string StampSuffix(std::string_view tag, DateValue now) {
    const CivilDate d = DecodeDate(now);
    const ClockTime t = DecodeTime(now);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", d.year, d.month, d.day, t.hour,
                  t.minute, t.second);
    return "." + std::string(tag) + "-" + buf;
}

}  // namespace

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

}  // namespace quillet::tablesql
