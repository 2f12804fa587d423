// Whole-file writes of a table: a new file built beside the old one and renamed over it.
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/table_files.h"
#include "data/table_sql.h"

namespace quillet {

using namespace tablesql;

namespace {

// occurrence_changes, when a record has exceptions: those of the last record of each key.
FileResult WriteChangeRows(sqlite3* db, const fs::path& target, const ScheduleTable& table) {
    std::unordered_map<std::string_view, size_t> last;
    for (size_t n = 0; n < table.recordCount(); ++n) {
        const ScheduleRecord& r = table.record(n);
        if (!r.text(Field::Key).empty() && !r.rules().exceptions.empty())
            last[r.text(Field::Key)] = n;
    }
    if (last.empty()) return {};
    if (const int rc = sqlite3_exec(db, kChangesSchema, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return WriteFail(target, WriteReason(db, rc));
    for (size_t n = 0; n < table.recordCount(); ++n) {
        const ScheduleRecord& r = table.record(n);
        const auto it = last.find(r.text(Field::Key));
        if (it == last.end() || it->second != n) continue;
        if (!PutChangeRows(db, r.text(Field::Key), r.rules().exceptions))
            return WriteFail(target, WriteReason(db, sqlite3_errcode(db)));
    }
    return {};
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
    if (FileResult r = WriteChangeRows(db.handle, target, table); !r) return r;
    // holiday_rules and lunar_choices only when some record has a row there.
    for (const KeyedSideTable* side : {&kHolidayRulesTable, &kLunarChoicesTable}) {
        Stmt st;
        for (size_t n = 0; n < table.recordCount(); ++n) {
            const ScheduleRecord& r = table.record(n);
            if (!side->hasRow(r)) continue;
            if (!st.handle) {
                if (auto made = exec(side->schema); !made) return made;
                if (sqlite3_prepare_v2(db.handle, side->insert, -1, &st.handle, nullptr) !=
                    SQLITE_OK)
                    return WriteFail(target, db.error());
            }
            side->bindRow(st.handle, r);
            if (sqlite3_step(st.handle) != SQLITE_DONE) return WriteFail(target, db.error());
            sqlite3_reset(st.handle);
        }
    }
    if (auto r = exec("COMMIT;"); !r) return r;
    if (const int rc = db.close(); rc != SQLITE_OK)
        return WriteFail(target, WriteReason(db.handle, rc));
    return {};
}

}  // namespace

namespace tablesql {

FileResult GuardShrink(const fs::path& file, size_t records, size_t assigned, size_t deleted) {
    const size_t kept = records + deleted;
    if (kept >= assigned) return {};
    std::error_code ec;
    if (!fs::exists(file, ec)) return {};  // a new file replaces nothing
    return WriteFail(file, "日程表比读入时少了 " + std::to_string(assigned - kept) +
                               " 条记录，而这些记录并没有被删除；为免丢失记录，没有写入");
}

FileResult GuardShrink(const fs::path& file, const ScheduleTable& table) {
    return GuardShrink(file, table.recordCount(), table.assignedCount(),
                       table.deletedSinceAssign());
}

FileResult WriteWhole(const fs::path& file, const ScheduleTable& table) {
    if (FileResult guard = GuardShrink(file, table); !guard) return guard;
    if (FileResult r = RecoverInterruptedSave(file); !r) return r;
    return ReplaceFileAtomically(
        file, [&](const fs::path& temp) { return BuildDatabase(temp, file, table); });
}

}  // namespace tablesql

FileResult WriteTableFile(const fs::path& file, const ScheduleTable& table) {
    ForgetSaved(file);
    return WriteWhole(file, table);
}

FileResult WriteEmptyTableFile(const fs::path& file) {
    return WriteTableFile(file, ScheduleTable{});
}

}  // namespace quillet
