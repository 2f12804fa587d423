// Reading a table file: through SQLite's own API, on a read-only connection, one statement for
// the rows. Whatever SQLite reads (a WAL file with rows not yet checkpointed, a hot journal, a
// UTF-16 file, other page sizes, an index or a column order of another writer's) is read with
// the same rows; anything SQLite reports while the rows are read makes the file damaged, never
// a shorter table.
#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/regular_file.h"
#include "data/table_files.h"
#include "data/table_sql.h"

namespace quillet {

using namespace tablesql;

namespace {

// A load reads every page once, in order: a page cache of its own would only hold pages that
// are never read again.
void KeepSmallPageCache(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
}

FileResult OpenForReading(const fs::path& file, Db& db) {
    // SQLite opens the file by its name and would wait for ever on a FIFO: anything but a
    // regular file is refused before, like a damaged file.
    if (const FileRead r = CheckRegularFile(file); !r) return ReadFail(file, r.reason());
    // When it cannot be done, the read-only open below says why the file cannot be read.
    RecoverInterruptedSave(file);
    if (sqlite3_open_v2(file.c_str(), &db.handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return ReadFail(file, db.error());
    // A damaged file must never make a read wait: another writer's lock is waited for a while.
    sqlite3_busy_timeout(db.handle, 2000);
    KeepSmallPageCache(db.handle);
    return {};
}

// What SQLite said of a read that ended early, in the words a user reads.
std::string ReadReason(sqlite3* db, int rc) {
    const int code = rc & 0xff;
    std::string what = "读取出错";
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB) what = "文件已损坏";
    if (code == SQLITE_IOERR) what = "磁盘读写错误";
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) what = "文件正被另一个程序占用";
    if (code == SQLITE_NOMEM) what = "内存不足";
    return what + "（" + sqlite3_errmsg(db) + "）";
}

// The layout proof: both tables with exactly the program's columns and field list, and a file
// as long as its header says (a cut-off file is caught before any row is trusted).
FileResult CheckLayout(sqlite3* db, const fs::path& file) {
    long long pageSize = 0, pageCount = 0;
    if (!PragmaInt(db, "PRAGMA page_size", pageSize) ||
        !PragmaInt(db, "PRAGMA page_count", pageCount))
        return ReadFail(file, std::string("不是有效的日程文件（") + sqlite3_errmsg(db) + "）");
    // A file in WAL mode keeps its newest pages in the -wal file: only the pages that were
    // checkpointed must be in the file itself.
    long long walPages = 0;
    PragmaInt(db, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'", walPages);
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec || (walPages == 0 && static_cast<long long>(size) < pageSize * pageCount))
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
        if (rc != SQLITE_DONE) return ReadFail(file, ReadReason(db, rc));
    }
    if (columns.empty()) return ReadFail(file, "没有 schedule 表，不是日程文件");
    // Every field once, by name: another writer may keep them in another order, which the
    // statements (that name the columns) read the same.
    for (const FieldInfo& f : kFields) {
        if (std::count(columns.begin(), columns.end(), f.name) != 1)
            return ReadFail(file, "字段布局不符：缺少字段 " + std::string(f.name));
    }
    if (columns.size() > kFieldCount) {
        for (const std::string& c : columns)
            if (!FieldByName(c)) return ReadFail(file, "字段布局不符：多出字段 " + c);
    }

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
    if (rc != SQLITE_DONE) return ReadFail(file, ReadReason(db, rc));
    if (i != kFieldCount) return ReadFail(file, "fields 表与字段布局不符");
    return {};
}

// The statement of the rows from a rowid on, the rowid first.
const std::string& RowsFromSql() {
    static const std::string sql = [] {
        std::string s = SelectSql();
        s.insert(s.find(" ORDER BY"), " WHERE rowid >= ?1");
        s.insert(std::string_view("SELECT ").size(), "rowid,");
        return s;
    }();
    return sql;
}

// The current row of a RowsFromSql statement as a record. SQLite hands each column's text
// over where it lies (converted once when the file keeps UTF-16).
void TakeRow(sqlite3_stmt* st, ScheduleRecord& r) {
    for (size_t i = 0; i < kFieldCount; ++i) {
        const int col = static_cast<int>(i) + 1;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
        if (!p) continue;
        StoreColumn(r, kFields[i].field,
                    std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(st, col))));
    }
}

// Every row in rowid order, or the reason the rows cannot all be read.
FileResult ReadRows(sqlite3* db, const fs::path& file, std::vector<ScheduleRecord>& records,
                    std::vector<sqlite3_int64>* rowids) {
    Stmt st;
    if (sqlite3_prepare_v2(db, RowsFromSql().c_str(), -1, &st.handle, nullptr) != SQLITE_OK)
        return ReadFail(file, ReadReason(db, sqlite3_errcode(db)));
    sqlite3_bind_int64(st.handle, 1, std::numeric_limits<sqlite3_int64>::min());
    long long expected = -1;
    if (!PragmaInt(db, "SELECT count(*) FROM schedule", expected))
        return ReadFail(file, ReadReason(db, sqlite3_errcode(db)));
    records.reserve(static_cast<size_t>(expected));
    int rc;
    sqlite3_int64 last = 0;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        const sqlite3_int64 rowid = sqlite3_column_int64(st.handle, 0);
        // Rows come in rowid order; one that comes again is a page pointing back into the tree.
        if (!records.empty() && rowid <= last)
            return ReadFail(file, "文件已损坏（记录的顺序错乱）");
        last = rowid;
        if (rowids) rowids->push_back(rowid);
        TakeRow(st.handle, records.emplace_back());
    }
    if (rc != SQLITE_DONE) return ReadFail(file, ReadReason(db, rc));
    // The table's own count walks its pages another way; rows that one walk finds and the
    // other does not are damage too.
    if (expected != static_cast<long long>(records.size()))
        return ReadFail(file, "文件已损坏（表中的记录数与读到的不符）");
    return {};
}

// The writer gives every record with a key and a window one made_days row, in stored order.
bool HasMadeDaysRow(const ScheduleRecord& r) {
    return !r.text(Field::Key).empty() && r.date(Field::StartDate) && r.date(Field::EndDate);
}

// Gives each record the days kept for its key. A file without the table (written before it
// existed, or by an older copy) leaves the records to take the days of their windows; a table
// that cannot be read whole makes the file damaged unless tolerant (a salvage takes what reads).
// The rows are matched in step with the records, as the writer wrote them; rows in any other
// order, a key two records share or a record without its row are matched by key instead.
FileResult ReadMadeDays(sqlite3* db, const fs::path& file, std::vector<ScheduleRecord>& records,
                        bool tolerant = false) {
    const std::string inOrder = std::string(kMadeDaysSelect) + " ORDER BY rowid";
    Stmt st;
    if (sqlite3_prepare_v2(db, inOrder.c_str(), -1, &st.handle, nullptr) != SQLITE_OK) return {};
    auto daysOf = [&st] {
        return KeptDaysOf(sqlite3_column_int64(st.handle, 1), sqlite3_column_int64(st.handle, 2),
                          StoredDate(ColumnText(st.handle, 3)),
                          StoredDate(ColumnText(st.handle, 4)));
    };
    auto keyOf = [&st] {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.handle, 0));
        return std::string_view(p ? p : "",
                                static_cast<size_t>(sqlite3_column_bytes(st.handle, 0)));
    };
    size_t next = 0;
    bool inStep = true;
    int rc;
    while (inStep && (rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        const std::string_view key = keyOf();
        const auto days = daysOf();
        while (next < records.size() && records[next].text(Field::Key) != key &&
               !HasMadeDaysRow(records[next]))
            ++next;
        if (!days || key.empty() || next >= records.size() ||
            records[next].text(Field::Key) != key) {
            inStep = false;
            break;
        }
        records[next++].setKeptDays(*days);
    }
    if (inStep) {
        if (rc != SQLITE_DONE && !tolerant) return ReadFail(file, ReadReason(db, rc));
        for (; next < records.size(); ++next)
            if (HasMadeDaysRow(records[next])) inStep = false;
        if (inStep) return {};
    }
    // By key: the last row of a key holds.
    sqlite3_reset(st.handle);
    std::unordered_map<std::string, ScheduleRecord::KeptDays> kept;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW)
        if (const auto days = daysOf()) kept[std::string(keyOf())] = *days;
    if (rc != SQLITE_DONE && !tolerant) return ReadFail(file, ReadReason(db, rc));
    for (ScheduleRecord& r : records) {
        const auto it = kept.find(r.text(Field::Key));
        if (it != kept.end()) r.setKeptDays(it->second);
    }
    return {};
}

// Gives each record the UID it was imported with; a missing table gives none.
FileResult ReadImportedUids(sqlite3* db, const fs::path& file, std::vector<ScheduleRecord>& records,
                            bool tolerant = false) {
    Stmt st;
    if (sqlite3_prepare_v2(db, kImportedSelect, -1, &st.handle, nullptr) != SQLITE_OK) return {};
    std::unordered_map<std::string, std::string> uids;
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW)
        uids[ColumnText(st.handle, 0)] = ColumnText(st.handle, 1);
    if (rc != SQLITE_DONE && !tolerant) return ReadFail(file, ReadReason(db, rc));
    if (uids.empty()) return {};
    for (ScheduleRecord& r : records) {
        const auto it = uids.find(r.text(Field::Key));
        if (it != uids.end()) r.setImportedUid(it->second);
    }
    return {};
}

// Gives each record its holiday rule and 法定工作日 flag; a missing table gives the defaults. A
// row whose values are not those the writer writes is passed over: its record keeps the
// default, and nothing else is lost.
FileResult ReadHolidayRules(sqlite3* db, const fs::path& file, std::vector<ScheduleRecord>& records,
                            bool tolerant = false) {
    Stmt st;
    if (sqlite3_prepare_v2(db, kHolidayRulesSelect, -1, &st.handle, nullptr) != SQLITE_OK)
        return {};
    std::unordered_map<std::string, std::pair<HolidayRule, bool>> rules;
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        if (sqlite3_column_type(st.handle, 1) != SQLITE_INTEGER ||
            sqlite3_column_type(st.handle, 2) != SQLITE_INTEGER)
            continue;
        const long long rule = sqlite3_column_int64(st.handle, 1);
        const long long workdays = sqlite3_column_int64(st.handle, 2);
        if (rule < 0 || rule > 2 || workdays < 0 || workdays > 1) continue;
        rules[ColumnText(st.handle, 0)] = {static_cast<HolidayRule>(rule), workdays == 1};
    }
    if (rc != SQLITE_DONE && !tolerant) return ReadFail(file, ReadReason(db, rc));
    if (rules.empty()) return {};
    for (ScheduleRecord& r : records) {
        const auto it = rules.find(r.text(Field::Key));
        if (it == rules.end()) continue;
        RecordRules kept = r.rules();
        kept.holidays = it->second.first;
        kept.officialWorkdays = it->second.second;
        r.setRules(std::move(kept));
    }
    return {};
}

// Gives each record the lunar choice kept for its key; a missing table gives none. A row whose
// values are no choice leaves its record with the defaults.
FileResult ReadLunarChoices(sqlite3* db, const fs::path& file, std::vector<ScheduleRecord>& records,
                            bool tolerant = false) {
    Stmt st;
    if (sqlite3_prepare_v2(db, kLunarChoicesSelect, -1, &st.handle, nullptr) != SQLITE_OK)
        return {};
    std::unordered_map<std::string, RecordLunarChoice> choices;
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        const auto choice =
            LunarChoiceOfRow(sqlite3_column_int64(st.handle, 1), sqlite3_column_int64(st.handle, 2),
                             sqlite3_column_int64(st.handle, 3));
        if (choice) choices[ColumnText(st.handle, 0)] = *choice;
    }
    if (rc != SQLITE_DONE && !tolerant) return ReadFail(file, ReadReason(db, rc));
    if (choices.empty()) return {};
    for (ScheduleRecord& r : records) {
        const auto it = choices.find(r.text(Field::Key));
        if (it == choices.end()) continue;
        RecordRules rules = r.rules();
        rules.lunar = it->second;
        r.setRules(std::move(rules));
    }
    return {};
}

// The first rowid at or after from that a seek reaches: found is false when there is none,
// and the result false when the seek itself meets damage.
bool FirstRowidFrom(sqlite3_stmt* probe, sqlite3_int64 from, bool& found, sqlite3_int64& rowid) {
    sqlite3_reset(probe);
    sqlite3_bind_int64(probe, 1, from);
    const int rc = sqlite3_step(probe);
    found = rc == SQLITE_ROW;
    if (found) rowid = sqlite3_column_int64(probe, 0);
    sqlite3_reset(probe);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

}  // namespace

namespace tablesql {

FileResult LoadRows(const fs::path& file, std::vector<ScheduleRecord>& records,
                    std::vector<sqlite3_int64>* rowids) {
    records.clear();
    if (rowids) rowids->clear();
    Db db;
    if (auto r = OpenForReading(file, db); !r) return r;
    // The whole load is one read transaction: the layout proven is the layout of the rows.
    if (const int rc = sqlite3_exec(db.handle, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return ReadFail(file, ReadReason(db.handle, rc));
    FileResult r = CheckLayout(db.handle, file);
    if (r) r = ReadRows(db.handle, file, records, rowids);
    if (r) r = ReadMadeDays(db.handle, file, records);
    if (r) r = ReadImportedUids(db.handle, file, records);
    if (r) {
        if (const int rc = ReadChangeRows(db.handle, records); rc != SQLITE_DONE)
            r = ReadFail(file, ReadReason(db.handle, rc));
    }
    if (r) r = ReadHolidayRules(db.handle, file, records);
    if (r) r = ReadLunarChoices(db.handle, file, records);
    if (!r) {
        records.clear();
        if (rowids) rowids->clear();
    }
    return r;
}

Salvage SalvageRows(const fs::path& file) {
    Salvage out;
    Db db;
    if (!OpenForReading(file, db) || !CheckLayout(db.handle, file)) return out;
    out.layoutRead = true;
    Stmt rows, probe;
    if (sqlite3_prepare_v2(db.handle, RowsFromSql().c_str(), -1, &rows.handle, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db.handle,
                           "SELECT rowid FROM schedule WHERE rowid >= ?1 ORDER BY rowid LIMIT 1",
                           -1, &probe.handle, nullptr) != SQLITE_OK)
        return out;
    constexpr sqlite3_int64 kLeast = std::numeric_limits<sqlite3_int64>::min();
    constexpr sqlite3_int64 kMost = std::numeric_limits<sqlite3_int64>::max();
    sqlite3_int64 from = kLeast;
    // The rowid the next row would have in a file written whole (ours number them 1, 2, ...).
    sqlite3_int64 expected = 1;
    sqlite3_int64 highest = 0;  // the last rowid taken
    bool taken = false;
    for (;;) {
        sqlite3_reset(rows.handle);
        sqlite3_bind_int64(rows.handle, 1, from);
        bool any = false;
        sqlite3_int64 last = from;
        int rc;
        while ((rc = sqlite3_step(rows.handle)) == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(rows.handle, 0);
            // A page that points back into the tree hands rows over again: each is taken once.
            if (taken && rowid <= highest) continue;
            last = highest = rowid;
            taken = true;
            ScheduleRecord r;
            TakeRow(rows.handle, r);
            out.records.push_back(std::move(r));
            any = true;
            if (last >= expected) expected = last == kMost ? kMost : last + 1;
        }
        if (rc == SQLITE_DONE) break;
        // Damage after the last row read: the first rowid past it that a seek reaches again,
        // found by steps that double, then halved back to the first one that reads.
        const sqlite3_int64 start = any ? last : from;
        if (start == kMost) break;
        sqlite3_int64 failed = start;  // the seek at failed met damage (or read the bad row)
        sqlite3_int64 step = 1;
        sqlite3_int64 reached = 0;
        bool foundRow = false, readable = false;
        for (;;) {
            const sqlite3_int64 at = failed > kMost - step ? kMost : failed + step;
            bool found = false;
            sqlite3_int64 rowid = 0;
            if (FirstRowidFrom(probe.handle, at, found, rowid)) {
                // Back towards failed for the first readable seek.
                sqlite3_int64 good = at;
                bool goodFound = found;
                sqlite3_int64 goodRowid = rowid;
                sqlite3_int64 bad = failed;
                while (good - bad > 1) {
                    const sqlite3_int64 mid = bad + (good - bad) / 2;
                    if (FirstRowidFrom(probe.handle, mid, found, rowid)) {
                        good = mid;
                        goodFound = found;
                        goodRowid = rowid;
                    } else {
                        bad = mid;
                    }
                }
                readable = true;
                foundRow = goodFound;
                reached = goodRowid;
                break;
            }
            failed = at;
            if (at == kMost) break;
            step = step > kMost / 2 ? kMost : step * 2;
        }
        if (!readable || !foundRow) {
            // Nothing past the damage reads: how many rows lay there cannot be told.
            out.lostAtEnd = true;
            break;
        }
        if (reached > expected) out.lost += static_cast<size_t>(reached - expected);
        if (reached >= expected) expected = reached;
        // Past start, so every round gets further. A row that a seek reaches but whose own
        // values do not read is skipped (and counted) by the next round.
        from = reached;
    }
    ReadMadeDays(db.handle, file, out.records, true);
    ReadImportedUids(db.handle, file, out.records, true);
    ReadChangeRows(db.handle, out.records);
    ReadHolidayRules(db.handle, file, out.records, true);
    ReadLunarChoices(db.handle, file, out.records, true);
    return out;
}

}  // namespace tablesql

FileResult CheckTableFile(const fs::path& file) {
    Db db;
    if (auto r = OpenForReading(file, db); !r) return r;
    return CheckLayout(db.handle, file);
}

FileResult LoadTableFile(const fs::path& file, std::vector<ScheduleRecord>& records) {
    return LoadRows(file, records, nullptr);
}

}  // namespace quillet
