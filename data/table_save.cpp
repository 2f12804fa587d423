// The saves of user.cds that write only what changed since the program last wrote or read it.
#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "data/table_files.h"
#include "data/table_sql.h"

namespace quillet {

using namespace tablesql;

namespace {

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

// That memory for one file: a snapshot of its rows, not of their contents.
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

// The rows to write (table index and rowid) and the rowids to delete, and the saved rows the
// file will hold afterwards. Records keep their rows; new ones go after the last row.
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

// occurrence_changes for the keys the save touched (sorted, without duplicates): the rows of
// the last record of the key that has exceptions, or none. The table is made when a first
// record needs it.
bool WriteChangeRowsOf(sqlite3* db, const ScheduleTable& table,
                       const std::vector<std::string>& keys) {
    constexpr size_t kNone = ScheduleTable::kNoRecord;
    std::vector<size_t> owner(keys.size(), kNone);
    bool any = false;
    for (size_t i = table.recordCount(); i-- > 0;) {
        const ScheduleRecord& r = table.record(i);
        if (r.rules().exceptions.empty()) continue;
        const auto it = std::lower_bound(keys.begin(), keys.end(), r.text(Field::Key));
        if (it == keys.end() || *it != r.text(Field::Key)) continue;
        const auto k = static_cast<size_t>(it - keys.begin());
        if (owner[k] == kNone) owner[k] = i;
        any = true;
    }
    const bool have = HasChangesTable(db);
    if (!have && !any) return true;
    if (!have && sqlite3_exec(db, kChangesSchema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    Stmt drop;
    if (sqlite3_prepare_v2(db, kChangesDelete, -1, &drop.handle, nullptr) != SQLITE_OK)
        return false;
    for (size_t k = 0; k < keys.size(); ++k) {
        sqlite3_bind_text(drop.handle, 1, keys[k].data(), static_cast<int>(keys[k].size()),
                          SQLITE_STATIC);
        const bool done = sqlite3_step(drop.handle) == SQLITE_DONE;
        sqlite3_reset(drop.handle);
        if (!done) return false;
        if (owner[k] != kNone &&
            !PutChangeRows(db, keys[k], table.record(owner[k]).rules().exceptions))
            return false;
    }
    return true;
}

// The side table's rows of the sorted keys, as a whole-file write leaves them: from the last
// record of the key that has a row, or none. The table is made when a row is first needed.
bool WriteKeyedRowsOf(sqlite3* db, const ScheduleTable& table, const std::vector<std::string>& keys,
                      const KeyedSideTable& side) {
    constexpr size_t kNone = ScheduleTable::kNoRecord;
    std::vector<size_t> rows(keys.size(), kNone);
    bool needed = false;
    for (size_t i = table.recordCount(); i-- > 0;) {
        const ScheduleRecord& r = table.record(i);
        const auto it = std::lower_bound(keys.begin(), keys.end(), r.text(Field::Key));
        if (it == keys.end() || *it != r.text(Field::Key)) continue;
        const auto k = static_cast<size_t>(it - keys.begin());
        if (rows[k] == kNone && side.hasRow(r)) {
            rows[k] = i;
            needed = true;
        }
    }
    long long present = 0;
    const std::string exists =
        std::string("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='") +
        side.name + "'";
    if (!PragmaInt(db, exists.c_str(), present)) return false;
    if (!present && !needed) return true;
    if (!present && sqlite3_exec(db, side.schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    Stmt put, drop;
    if (sqlite3_prepare_v2(db, side.insert, -1, &put.handle, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, side.remove, -1, &drop.handle, nullptr) != SQLITE_OK)
        return false;
    for (size_t k = 0; k < keys.size(); ++k) {
        sqlite3_stmt* st = rows[k] != kNone ? put.handle : drop.handle;
        if (rows[k] != kNone) {
            side.bindRow(st, table.record(rows[k]));
        } else {
            sqlite3_bind_text(st, 1, keys[k].data(), static_cast<int>(keys[k].size()),
                              SQLITE_STATIC);
        }
        const bool done = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
        if (!done) return false;
    }
    return true;
}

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
    return WriteChangeRowsOf(db, table, keys) &&
           WriteKeyedRowsOf(db, table, keys, kHolidayRulesTable) &&
           WriteKeyedRowsOf(db, table, keys, kLunarChoicesTable);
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

// Writes what changed since the program last wrote or read file, or the whole table.
FileResult SaveChanges(const fs::path& file, const ScheduleTable& table) {
    if (FileResult guard = GuardShrink(file, table); !guard) return guard;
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

namespace tablesql {

void RememberSaved(const fs::path& file, const ScheduleTable& table,
                   const std::vector<sqlite3_int64>* rowids, FileIdentity identity) {
    std::lock_guard lock(ImagesMutex());
    Remember(file, table, rowids, identity);
}

void ForgetSaved(const fs::path& file) {
    std::lock_guard lock(ImagesMutex());
    Forget(file);
}

}  // namespace tablesql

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

}  // namespace quillet
