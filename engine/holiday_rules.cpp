#include "engine/holiday_rules.h"

#include <cmath>

#include "calendar/holidays.h"

namespace quillet {

int32_t FirstWorkdayFrom(int32_t x) {
    return static_cast<int32_t>(HolidaysInForce().workdayFrom(x));
}

std::optional<Window> HolidayWindow(HolidayRule rule, Window rolled) {
    if (rule == HolidayRule::AsUsual || !std::isfinite(rolled.start)) return rolled;
    const HolidayCalendar& holidays = HolidaysInForce();
    const DateValue first = std::floor(rolled.start);
    if (!holidays.isDayOff(first)) return rolled;
    if (rule == HolidayRule::Skip) return std::nullopt;
    const DateValue shift = holidays.workdayFrom(first) - first;
    return Window{rolled.start + shift, rolled.end + shift};
}

std::vector<int32_t> DaysOffBefore(int32_t x) {
    const HolidayCalendar& holidays = HolidaysInForce();
    std::vector<int32_t> days;
    // No arrangement has a stretch without work anywhere near this long.
    for (int32_t s = x - 1; s > x - 60 && !holidays.isWorkday(s); --s)
        if (holidays.isDayOff(s)) days.insert(days.begin(), s);
    return days;
}

}  // namespace quillet
