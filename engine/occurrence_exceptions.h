// What a record's exceptions (OccurrenceExceptions) make of the occurrences its rule gives, in
// one place for the query of the views and vqcal, the reminder scan and the alerts: an
// occurrence is named by the first day of its window as the record's rule puts it; a skipped
// one, one moved to another day and one starting after the end of the series are not there,
// and a moved one is there on its new day instead, with its window's length and its own time.
#pragma once

#include <vector>

#include "core/date_value.h"
#include "data/record_rules.h"
#include "data/schedule_record.h"
#include "engine/occurrence.h"

namespace quillet {

// The occurrence the rule puts on the window that starts on day start: whether it is there on
// that window, and the index of its change in ex.changes (-1 when none), which may give it
// another time, subject or notes.
struct OccurrenceFate {
    bool shown = true;
    int change = -1;
};
OccurrenceFate FateOf(const OccurrenceExceptions& ex, DateValue start);

// An occurrence moved to another first day: its window there (as long as the record's window
// length), the time of day it is reminded at and the index of its change.
struct MovedOccurrence {
    Window window;
    DateValue time = 0;
    int change = -1;
    friend bool operator==(const MovedOccurrence&, const MovedOccurrence&) = default;
};
bool HasMovedOccurrences(const OccurrenceExceptions& ex);
// length: the record's window's last day minus its first; time: the record's own time of day.
std::vector<MovedOccurrence> MovedOccurrences(const OccurrenceExceptions& ex, DateValue length,
                                              DateValue time);

// The time of day an occurrence with the change at index change (-1: none) is reminded at.
DateValue OccurrenceTime(const OccurrenceExceptions& ex, int change, DateValue time);

// The record as its occurrence with the change at index change shows it (its own subject,
// notes and time where the change gives them): record itself when there is nothing to change,
// else scratch filled with the copy.
const ScheduleRecord& AsOccurrence(const ScheduleRecord& record, int change,
                                   ScheduleRecord& scratch);

}  // namespace quillet
