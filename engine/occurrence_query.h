// The one query of the calendar views and of vqcal agenda: for a table, a range of days and
// the three filter boxes, the records that fall on each day in stored order, with their
// windows as rolled to that day. Its result is by definition the views' protocol
// (RunViewProtocol: copy, warm-up rolls at the first day - 33 and - 1, one roll per shown day,
// the falls-on test at 23:59:59); it is computed on the compiled records instead, record by
// record, rolling a record only on the days its window can change, so that the cost grows
// with the records plus the occurrences found, not with records times days. The user's
// records are only read.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "data/schedule_table.h"
#include "engine/compiled_record.h"
#include "engine/view_protocol.h"

namespace quillet {

// A record on a day: its index in the table and its window as rolled to that day.
struct Occurrence {
    uint32_t record = 0;
    DateValue start = 0;
    DateValue end = 0;
    // The index of the occurrence's change in the record's exceptions (a moved occurrence, or
    // one with its own time, subject or notes), or -1.
    int32_t change = -1;
    friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// Called for each day from first on, in ascending order, with the records falling on it in
// stored order (the vector is reused for the next day).
using OccurrenceDayVisitor = std::function<void(DateValue day, const std::vector<Occurrence>&)>;

// The query over dayCount days from first (a time of day in first is ignored). now is what an
// empty start or end date reads from (now - 365 days), as in the views' copy. compiled is the
// caller's cache of the table's compiled records (brought up to date here); the table must not
// change while the query runs. Nothing throws.
void QueryOccurrences(const ScheduleTable& schedule, CompiledSchedule& compiled, DateValue first,
                      int dayCount, const LunarYearList& lunar, DateValue now,
                      const ViewFilters& filters, const OccurrenceDayVisitor& visit);

// A record of the query's table by its index, asked only for what its compiled form lacks
// (from several threads at once).
using RecordAt = std::function<const ScheduleRecord&(size_t index)>;

// The same query on compiled forms made elsewhere (CompileRecord of each record, in stored
// order), with record giving the records themselves: for a table that is not held as a
// ScheduleTable.
void QueryCompiledOccurrences(std::span<const CompiledRecord> forms, const RecordAt& record,
                              DateValue first, int dayCount, const LunarYearList& lunar,
                              DateValue now, const ViewFilters& filters,
                              const OccurrenceDayVisitor& visit);

// Whether a record of a compiled filter class passes the views' filter boxes.
bool PassesViewFilters(uint8_t filterClass, const ViewFilters& filters);

}  // namespace quillet
