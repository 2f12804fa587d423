#include "engine/occurrence_exceptions.h"

#include <algorithm>

namespace quillet {

namespace {

const OccurrenceChange* Find(const OccurrenceExceptions& ex, DateValue day, int& index) {
    // A few changes a record: looked through, in whatever order they came.
    const auto it = std::find_if(ex.changes.begin(), ex.changes.end(),
                                 [day](const OccurrenceChange& c) { return c.day == day; });
    if (it == ex.changes.end()) return nullptr;
    index = static_cast<int>(it - ex.changes.begin());
    return &*it;
}

bool Moved(const OccurrenceChange& c) {
    return !c.skipped && c.newDay && *c.newDay != c.day;
}

}  // namespace

bool HasMovedOccurrences(const OccurrenceExceptions& ex) {
    return std::any_of(ex.changes.begin(), ex.changes.end(), Moved);
}

OccurrenceFate FateOf(const OccurrenceExceptions& ex, DateValue start) {
    OccurrenceFate fate;
    const DateValue day = DateOf(start);
    if (ex.lastDay && day > *ex.lastDay) {
        fate.shown = false;
        return fate;
    }
    int index = -1;
    const OccurrenceChange* c = Find(ex, day, index);
    if (!c) return fate;
    if (c->skipped || Moved(*c)) {
        fate.shown = false;
        return fate;
    }
    fate.change = index;
    return fate;
}

std::vector<MovedOccurrence> MovedOccurrences(const OccurrenceExceptions& ex, DateValue length,
                                              DateValue time) {
    std::vector<MovedOccurrence> moved;
    const DateValue days = std::max<DateValue>(0, DateOf(length));
    for (size_t i = 0; i < ex.changes.size(); ++i) {
        const OccurrenceChange& c = ex.changes[i];
        // An occurrence after the end of the series is gone wherever it was moved.
        if (!Moved(c) || (ex.lastDay && c.day > *ex.lastDay)) continue;
        const DateValue first = DateOf(*c.newDay);
        moved.push_back(
            {Window{first, first + days}, c.newTime ? *c.newTime : time, static_cast<int>(i)});
    }
    return moved;
}

DateValue OccurrenceTime(const OccurrenceExceptions& ex, int change, DateValue time) {
    if (change < 0 || static_cast<size_t>(change) >= ex.changes.size()) return time;
    const auto& t = ex.changes[static_cast<size_t>(change)].newTime;
    return t ? *t : time;
}

const ScheduleRecord& AsOccurrence(const ScheduleRecord& record, int change,
                                   ScheduleRecord& scratch) {
    const OccurrenceExceptions& ex = record.rules().exceptions;
    if (change < 0 || static_cast<size_t>(change) >= ex.changes.size()) return record;
    const OccurrenceChange& c = ex.changes[static_cast<size_t>(change)];
    if (!c.subject && !c.content && !c.newTime) return record;
    scratch = record;
    if (c.subject) scratch.setText(Field::Subject, *c.subject);
    if (c.content) scratch.setText(Field::Content, *c.content);
    if (c.newTime) scratch.setDate(Field::Time, *c.newTime);
    return scratch;
}

}  // namespace quillet
