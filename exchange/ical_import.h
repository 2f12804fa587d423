// Import of an iCalendar file into new schedule records: every VEVENT whose rule is one of
// ours becomes a record with a new key (its UID kept, so that the same file imported again
// adds nothing); every other one is listed with the reason it was left out. The text is
// checked before libical parses it: a file that is not iCalendar, is cut short, is too large
// or is not UTF-8 text gives one clear message and no records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "core/clock.h"
#include "data/schedule_record.h"

namespace quillet::exchange {

// Larger files are refused before they are parsed (a schedule of thousands of events is a
// few megabytes).
inline constexpr size_t kMaxImportBytes = 16u << 20;

struct SkippedEvent {
    std::string uid;
    std::string summary;  // control characters removed
    std::string reason;
};

struct ImportPlan {
    std::string error;                    // the whole file was refused: why (nothing else is set)
    std::vector<ScheduleRecord> records;  // new records, keys made, in file order
    std::vector<SkippedEvent> skipped;
    // Events imported with something changed or dropped on the way (reason: what, in words).
    std::vector<SkippedEvent> changed;
    int alreadyThere = 0;  // events imported before (or exported from these records)
    bool ok() const { return error.empty(); }
};

// existing: the records of the table the events are to be added to (their keys and imported
// UIDs say what is already there). clock gives the new keys' tick counts.
ImportPlan PlanImport(std::string_view text, const std::vector<ScheduleRecord>& existing,
                      const LunarYearList& lunar, const Clock& clock);

// One line per skipped event (at most maxListed, then how many more) and a summary line, for
// the command line and the message box.
std::string DescribeImport(const ImportPlan& plan, size_t maxListed = SIZE_MAX);

}  // namespace quillet::exchange
