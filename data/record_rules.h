// RecordRules: what a record keeps beyond its fourteen fields about how it recurs: the changes
// to single occurrences and the end of the series, the rule for official days off, and the
// choice for lunar leap months and missing 30ths. Each part is stored in a table of its own in
// the table files, beside `schedule` (whose layout older copies of the program check), one part
// per table, keyed by the record key; a record whose part is the default has no row there, so a
// table without any of them is byte for byte what older copies write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_value.h"

namespace quillet {

// One occurrence of a recurring record changed on its own: skipped ("只删除这一次") or moved and
// changed ("只修改这一次"). Named by the day the occurrence starts on by the record's rule.
struct OccurrenceChange {
    DateValue day = 0;                 // the occurrence's own first day (a whole day)
    bool skipped = false;              // no occurrence that day; the fields below are then unused
    std::optional<DateValue> newDay;   // moved to this first day (a whole day)
    std::optional<DateValue> newTime;  // at this time of day
    std::optional<std::string> subject;
    std::optional<std::string> content;
    friend bool operator==(const OccurrenceChange&, const OccurrenceChange&) = default;
};

struct OccurrenceExceptions {
    std::vector<OccurrenceChange> changes;  // ordered by day, at most one per day
    // The end of the series ("从这一次起结束", UNTIL, COUNT): no occurrence starts after this day.
    std::optional<DateValue> lastDay;
    bool empty() const { return changes.empty() && !lastDay; }
    friend bool operator==(const OccurrenceExceptions&, const OccurrenceExceptions&) = default;
};

// What an occurrence that falls on an official day off does.
enum class HolidayRule : uint8_t {
    AsUsual,      // 节假日照常 (the default, and what every older record means)
    Skip,         // 节假日不提醒
    NextWorkday,  // 顺延到下一个工作日
};

// Lunar yearly and monthly records: which month a stored month means in a year with a leap
// month, and what a 30th does in a month of 29 days.
enum class LeapMonthChoice : uint8_t {
    OrdinaryOnly,      // 正月份
    LeapElseOrdinary,  // 闰月（无闰月的年份在正月份）
    Both,              // 两个都提醒
};
enum class MissingDayChoice : uint8_t {
    LastDay,   // 提前到廿九 (the default)
    SkipYear,  // 这一年跳过
};
struct RecordLunarChoice {
    LeapMonthChoice leap = LeapMonthChoice::OrdinaryOnly;
    MissingDayChoice missing = MissingDayChoice::LastDay;
    // The record means the 30th: a window on the last day of a 29-day month stands for it (a
    // 三十 moved there by 提前到廿九 comes back to the 30th in a month that has one).
    bool thirtieth = false;
    friend bool operator==(const RecordLunarChoice&, const RecordLunarChoice&) = default;
};

struct RecordRules {
    OccurrenceExceptions exceptions;
    HolidayRule holidays = HolidayRule::AsUsual;
    // 法定工作日: Monday to Friday that are not days off, plus the make-up working days. Such a
    // record keeps 每周 = "15", so that older copies remind it Monday to Friday.
    bool officialWorkdays = false;
    // Nothing: the default that follows the day the record is stored on.
    std::optional<RecordLunarChoice> lunar;

    bool empty() const {
        return exceptions.empty() && holidays == HolidayRule::AsUsual && !officialWorkdays &&
               !lunar;
    }
    friend bool operator==(const RecordRules&, const RecordRules&) = default;
};

}  // namespace quillet
