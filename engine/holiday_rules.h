// The official working days (法定工作日) and the holiday rules of a record, in one place: the roll
// of a 法定工作日 record, the window a holiday rule makes of a rolled window, and the roll that a
// moved occurrence still to come holds back. The roll of the views, the scan and the table all
// ask these, so that every path gives the same days.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/record_rules.h"
#include "engine/occurrence.h"

namespace quillet {

// The first official working day on or after day x (the arrangements in force).
int32_t FirstWorkdayFrom(int32_t x);

// The window an occurrence is reminded in under the rule, from the window the record's own rule
// rolled to: the same window; nothing when it begins on an official day off and the rule is
// 节假日不提醒; moved as a whole to the next working day when the rule is 顺延到下一个工作日.
std::optional<Window> HolidayWindow(HolidayRule rule, Window rolled);

// The days off, earliest first, of the stretch of days without work right before day x: an
// occurrence of a 顺延 record that began on one of them is moved to x or later, so that the
// roll to x keeps it (the earliest such occurrence) rather than the record's own rule rolling
// past it. Empty when the day before x is a working day.
std::vector<int32_t> DaysOffBefore(int32_t x);

}  // namespace quillet
