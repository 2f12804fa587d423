// The commands on one occurrence of a recurring record, from the lists of the views and the
// reminder window: "只删除这一次", "只修改这一次…", "从这一次起结束", "跳过下一次", and the
// editor's list of a record's exceptions with its "删除这个例外". Each goes by the record's key
// and the occurrence's own day, so that a record deleted or changed elsewhere since the list
// was filled is left alone, and writes user.cds before it reports success.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/editor_commands.h"
#include "data/record_rules.h"
#include "engine/occurrence_query.h"

namespace quillet::editor {

// One row of a view's list: the record's key and the occurrence's own day (the first day of
// its window by the record's rule; for a moved occurrence the day it was moved from).
struct OccurrenceRef {
    std::string key;
    DateValue day = 0;
    friend bool operator==(const OccurrenceRef&, const OccurrenceRef&) = default;
};

// The own day of an occurrence the query gave for a record.
DateValue OwnDayOf(const ScheduleRecord& record, const Occurrence& hit);

// Whether the three commands apply to the row: its record is there and recurs.
bool IsRecurringOccurrence(const ScheduleTable& table, const OccurrenceRef& ref);

// "只删除这一次": the occurrence is skipped (a moved or changed one too). False, with nothing
// changed, when the record is gone or does not recur, or user.cds could not be written (said).
bool SkipOccurrence(EditorEnvironment& env, const OccurrenceRef& ref);
// The same on the table alone, stored by the caller (as the three below).
bool SkipOccurrence(ScheduleTable& table, const OccurrenceRef& ref);

// "从这一次起结束": the series ends the day before this occurrence; the changes of the days
// after it go. False as above, and when the series ends before it already.
bool EndSeriesFrom(EditorEnvironment& env, const OccurrenceRef& ref);
bool EndSeriesFrom(ScheduleTable& table, const OccurrenceRef& ref);

// "只修改这一次…" saved: the occurrence gets change (its day is ref.day; what change leaves
// empty stays as the record has it). A change that changes nothing removes the occurrence's
// change.
bool ChangeOccurrence(EditorEnvironment& env, const OccurrenceRef& ref, OccurrenceChange change);
bool ChangeOccurrence(ScheduleTable& table, const OccurrenceRef& ref, OccurrenceChange change);

// "跳过下一次" of the reminder window: the record's first occurrence starting after the
// occurrence now reminded (the one there today, else the next one from today), within the
// next ten years, is skipped in the table (not yet stored). The day skipped, or the message
// why none was.
struct SkipNextResult {
    std::optional<DateValue> day;
    std::string message;
};
SkipNextResult SkipNextOccurrence(ScheduleTable& table, const std::string& key, DateValue now,
                                  const LunarYearList& lunar);

// The editor's list: one line per exception of the record, in order, the end last.
std::vector<std::string> ExceptionLines(const OccurrenceExceptions& ex);
// "删除这个例外": line index of ExceptionLines removed from the record with key.
bool RemoveException(EditorEnvironment& env, const std::string& key, size_t index);
bool RemoveException(ScheduleTable& table, const std::string& key, size_t index);

}  // namespace quillet::editor
