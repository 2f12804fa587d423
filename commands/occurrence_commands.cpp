#include "commands/occurrence_commands.h"

#include <algorithm>

#include "commands/messages.h"
#include "core/date_text.h"
#include "engine/compiled_record.h"

namespace quillet::editor {

namespace {

// The record of the row, made current; nothing when it is gone or does not recur.
const ScheduleRecord* Locate(ScheduleTable& table, const std::string& key) {
    if (key.empty() || !table.locate(key)) return nullptr;
    const ScheduleRecord& r = table.current();
    return r.isPeriodic() ? &r : nullptr;
}

void Begin(EditorEnvironment& env) {
    env.waitForScan();
    if (env.restartScanTimer) env.restartScanTimer();
}

// The current record's exceptions replaced.
void SetExceptions(ScheduleTable& table, OccurrenceExceptions ex) {
    std::sort(ex.changes.begin(), ex.changes.end(),
              [](const OccurrenceChange& a, const OccurrenceChange& b) { return a.day < b.day; });
    RecordRules rules = table.current().rules();
    rules.exceptions = std::move(ex);
    table.setRules(std::move(rules));
}

// The change of day in ex, added when there is none.
OccurrenceChange& ChangeOn(OccurrenceExceptions& ex, DateValue day) {
    for (OccurrenceChange& c : ex.changes)
        if (c.day == day) return c;
    ex.changes.push_back(OccurrenceChange{day, false, {}, {}, {}, {}});
    return ex.changes.back();
}

std::string DayText(DateValue day) {
    return FormatDateSep(day, DateSep());
}

}  // namespace

DateValue OwnDayOf(const ScheduleRecord& record, const Occurrence& hit) {
    const auto& changes = record.rules().exceptions.changes;
    if (hit.change >= 0 && static_cast<size_t>(hit.change) < changes.size())
        return changes[static_cast<size_t>(hit.change)].day;
    return DateOf(hit.start);
}

bool IsRecurringOccurrence(const ScheduleTable& table, const OccurrenceRef& ref) {
    const auto index = table.find(ref.key);
    return index && table.record(*index).isPeriodic();
}

bool SkipOccurrence(ScheduleTable& table, const OccurrenceRef& ref) {
    const ScheduleRecord* r = Locate(table, ref.key);
    if (!r) return false;
    OccurrenceExceptions ex = r->rules().exceptions;
    ChangeOn(ex, DateOf(ref.day)) = OccurrenceChange{DateOf(ref.day), true, {}, {}, {}, {}};
    SetExceptions(table, std::move(ex));
    return true;
}

bool SkipOccurrence(EditorEnvironment& env, const OccurrenceRef& ref) {
    Begin(env);
    return SkipOccurrence(env.table, ref) && env.storeChange();
}

bool EndSeriesFrom(ScheduleTable& table, const OccurrenceRef& ref) {
    const ScheduleRecord* r = Locate(table, ref.key);
    if (!r) return false;
    OccurrenceExceptions ex = r->rules().exceptions;
    const DateValue last = DateOf(ref.day) - 1;
    if (ex.lastDay && *ex.lastDay <= last) return false;
    ex.lastDay = last;
    std::erase_if(ex.changes, [last](const OccurrenceChange& c) { return c.day > last; });
    SetExceptions(table, std::move(ex));
    return true;
}

bool EndSeriesFrom(EditorEnvironment& env, const OccurrenceRef& ref) {
    Begin(env);
    return EndSeriesFrom(env.table, ref) && env.storeChange();
}

bool ChangeOccurrence(ScheduleTable& table, const OccurrenceRef& ref, OccurrenceChange change) {
    const ScheduleRecord* r = Locate(table, ref.key);
    if (!r) return false;
    OccurrenceExceptions ex = r->rules().exceptions;
    change.day = DateOf(ref.day);
    change.skipped = false;
    // What is as the record has it is no change.
    if (change.newDay && DateOf(*change.newDay) == change.day) change.newDay.reset();
    if (change.newDay) change.newDay = DateOf(*change.newDay);
    if (change.newTime && r->date(Field::Time) &&
        TimeOf(*change.newTime) == TimeOf(*r->date(Field::Time)))
        change.newTime.reset();
    if (change.subject && *change.subject == r->text(Field::Subject)) change.subject.reset();
    if (change.content && *change.content == r->text(Field::Content)) change.content.reset();
    std::erase_if(ex.changes, [&](const OccurrenceChange& c) { return c.day == change.day; });
    if (change.newDay || change.newTime || change.subject || change.content)
        ex.changes.push_back(std::move(change));
    SetExceptions(table, std::move(ex));
    return true;
}

bool ChangeOccurrence(EditorEnvironment& env, const OccurrenceRef& ref, OccurrenceChange change) {
    Begin(env);
    return ChangeOccurrence(env.table, ref, std::move(change)) && env.storeChange();
}

SkipNextResult SkipNextOccurrence(ScheduleTable& table, const std::string& key, DateValue now,
                                  const LunarYearList& lunar) {
    SkipNextResult result;
    const ScheduleRecord* r = Locate(table, key);
    if (!r) {
        result.message = "这个日程不重复，没有下一次可以跳过。";
        return result;
    }
    const DateValue today = DateOf(now);
    const CompiledRecord form = CompileRecord(*r);
    // The days from today on in order: the occurrence there today is the one reminded, the
    // first one after it is the next.
    std::optional<DateValue> current, next;
    QueryCompiledOccurrences(
        std::span<const CompiledRecord>(&form, 1),
        [r](size_t) -> const ScheduleRecord& { return *r; }, today, 3660, lunar, now,
        ViewFilters{true, true, true},
        [&](DateValue day, const std::vector<Occurrence>& hits) {
            for (const Occurrence& hit : hits) {
                if (next) return;
                const DateValue own = OwnDayOf(*r, hit);
                if (!current && DateOf(day) == today)
                    current = own;
                else if (!current || own > *current)
                    next = own;
            }
        });
    if (!next) {
        result.message = "这个日程在十年内没有下一次。";
        return result;
    }
    OccurrenceExceptions ex = r->rules().exceptions;
    ChangeOn(ex, *next) = OccurrenceChange{*next, true, {}, {}, {}, {}};
    SetExceptions(table, std::move(ex));
    result.day = next;
    return result;
}

std::vector<std::string> ExceptionLines(const OccurrenceExceptions& ex) {
    std::vector<std::string> lines;
    for (const OccurrenceChange& c : ex.changes) {
        std::string line = DayText(c.day);
        if (c.skipped) {
            line += " 这一次不提醒";
        } else {
            line += " 改为";
            if (c.newDay) line += " " + DayText(*c.newDay);
            if (c.newTime) line += " " + FormatTimeText(*c.newTime);
            if (c.subject) line += " 主题“" + *c.subject + "”";
            if (c.content) line += " 另有内容";
        }
        lines.push_back(std::move(line));
    }
    if (ex.lastDay) lines.push_back(DayText(*ex.lastDay) + " 以后不再重复");
    return lines;
}

bool RemoveException(ScheduleTable& table, const std::string& key, size_t index) {
    if (key.empty() || !table.locate(key)) return false;
    OccurrenceExceptions ex = table.current().rules().exceptions;
    if (index < ex.changes.size()) {
        ex.changes.erase(ex.changes.begin() + static_cast<std::ptrdiff_t>(index));
    } else if (index == ex.changes.size() && ex.lastDay) {
        ex.lastDay.reset();
    } else {
        return false;
    }
    SetExceptions(table, std::move(ex));
    return true;
}

bool RemoveException(EditorEnvironment& env, const std::string& key, size_t index) {
    Begin(env);
    return RemoveException(env.table, key, index) && env.storeChange();
}

}  // namespace quillet::editor
