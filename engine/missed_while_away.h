// What fell due while the program was not running and is too old for the scan's catch-up (24
// hours): found from the moment of the last scan before the end and listed once at the next
// start, so that a reminder lost to a long absence is at least seen. Looking changes nothing
// in the records.
#pragma once

#include <string>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "data/schedule_table.h"

namespace quillet {

struct MissedOccurrence {
    DateValue moment = 0;  // the occurrence's day and time
    std::string subject;   // DisplaySubject on that day
    std::string key;
    friend bool operator==(const MissedOccurrence&, const MissedOccurrence&) = default;
};

// A gap longer than this lists only the last occurrence of each record.
inline constexpr double kMissedEachUpToDays = 31;
// How far back the list reaches at most; an absence of years lists its last year.
inline constexpr int kMissedLookBackDays = 366;

// The occurrences (days on which the views show an active record, at the record's time)
// after lastScan that the first scan at now will not remind: ordinary ones more than a day
// before now, exact-time ones whose two minutes have passed; none a reminder mark already
// covers. Empty unless the gap exceeds the catch-up. In moment order.
std::vector<MissedOccurrence> MissedWhileAway(ScheduleTable& schedule, DateValue lastScan,
                                              DateValue now, const LunarYearList& lunar);

}  // namespace quillet
