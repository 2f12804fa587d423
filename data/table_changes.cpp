// The rows of occurrence_changes: a record's exceptions as rows, and back.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "data/table_sql.h"
#include "data/utf8.h"

namespace quillet::tablesql {

namespace {

constexpr std::string_view kSkipped = "跳过";
constexpr std::string_view kChanged = "修改";
constexpr std::string_view kEnd = "结束";

void BindText(sqlite3_stmt* st, int col, std::string_view text) {
    sqlite3_bind_text(st, col, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindStored(sqlite3_stmt* st, int col, Field f, std::optional<DateValue> v) {
    if (!v) {
        sqlite3_bind_null(st, col);
        return;
    }
    char buf[32];
    FormatStored(f, *v, buf, sizeof buf);
    BindText(st, col, buf);
}

void BindOptional(sqlite3_stmt* st, int col, const std::optional<std::string>& text) {
    if (text)
        BindText(st, col, *text);
    else
        sqlite3_bind_null(st, col);
}

bool IsNull(sqlite3_stmt* st, int col) {
    return sqlite3_column_type(st, col) == SQLITE_NULL;
}

std::string TextOf(sqlite3_stmt* st, int col) {
    std::string t = ColumnText(st, col);
    return IsValidUtf8(t) ? t : SanitizeUtf8(t);
}

// One row as what it says of the record; false for a row that does not read.
bool TakeChangeRow(sqlite3_stmt* st, OccurrenceExceptions& ex) {
    const std::string kind = ColumnText(st, 1);
    const auto day = StoredDate(ColumnText(st, 2));
    if (!day) return false;
    if (kind == kEnd) {
        ex.lastDay = *day;
        return true;
    }
    if (kind != kSkipped && kind != kChanged) return false;
    OccurrenceChange c;
    c.day = *day;
    c.skipped = kind == kSkipped;
    if (!c.skipped) {
        if (!IsNull(st, 3)) {
            c.newDay = StoredDate(ColumnText(st, 3));
            if (!c.newDay) return false;
        }
        if (!IsNull(st, 4)) {
            c.newTime = StoredTime(ColumnText(st, 4));
            if (!c.newTime) return false;
        }
        if (!IsNull(st, 5)) c.subject = TextOf(st, 5);
        if (!IsNull(st, 6)) c.content = TextOf(st, 6);
    }
    // At most one change a day: a later row of the same day holds.
    auto it = std::lower_bound(ex.changes.begin(), ex.changes.end(), c.day,
                               [](const OccurrenceChange& a, DateValue d) { return a.day < d; });
    if (it != ex.changes.end() && it->day == c.day)
        *it = std::move(c);
    else
        ex.changes.insert(it, std::move(c));
    return true;
}

}  // namespace

bool HasChangesTable(sqlite3* db) {
    long long n = 0;
    return PragmaInt(db,
                     "SELECT count(*) FROM sqlite_master WHERE type='table' AND "
                     "name='occurrence_changes'",
                     n) &&
           n == 1;
}

bool PutChangeRows(sqlite3* db, const std::string& key, const OccurrenceExceptions& ex) {
    if (ex.empty()) return true;
    Stmt st;
    if (sqlite3_prepare_v2(db, kChangesInsert, -1, &st.handle, nullptr) != SQLITE_OK) return false;
    auto step = [&st] {
        const bool done = sqlite3_step(st.handle) == SQLITE_DONE;
        sqlite3_reset(st.handle);
        sqlite3_clear_bindings(st.handle);
        return done;
    };
    for (const OccurrenceChange& c : ex.changes) {
        BindText(st.handle, 1, key);
        BindText(st.handle, 2, c.skipped ? kSkipped : kChanged);
        BindStored(st.handle, 3, Field::StartDate, c.day);
        if (!c.skipped) {
            BindStored(st.handle, 4, Field::StartDate, c.newDay);
            BindStored(st.handle, 5, Field::Time, c.newTime);
            BindOptional(st.handle, 6, c.subject);
            BindOptional(st.handle, 7, c.content);
        }
        if (!step()) return false;
    }
    if (ex.lastDay) {
        BindText(st.handle, 1, key);
        BindText(st.handle, 2, kEnd);
        BindStored(st.handle, 3, Field::StartDate, *ex.lastDay);
        if (!step()) return false;
    }
    return true;
}

int ReadChangeRows(sqlite3* db, std::vector<ScheduleRecord>& records) {
    Stmt st;
    if (sqlite3_prepare_v2(db, kChangesSelect, -1, &st.handle, nullptr) != SQLITE_OK)
        return SQLITE_DONE;  // no such table: no record has exceptions
    std::map<std::string, OccurrenceExceptions> kept;
    int rc;
    while ((rc = sqlite3_step(st.handle)) == SQLITE_ROW) {
        OccurrenceExceptions& ex = kept[ColumnText(st.handle, 0)];
        TakeChangeRow(st.handle, ex);
    }
    for (ScheduleRecord& r : records) {
        const auto it = kept.find(r.text(Field::Key));
        if (it == kept.end() || it->second.empty()) continue;
        RecordRules rules = r.rules();
        rules.exceptions = it->second;
        r.setRules(std::move(rules));
    }
    return rc;
}

}  // namespace quillet::tablesql
