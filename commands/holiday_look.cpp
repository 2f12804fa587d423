#include "commands/holiday_look.h"

namespace quillet::views {

HolidayLook HolidayLookOf(DateValue day) {
    const HolidayCalendar& holidays = HolidaysInForce();
    HolidayLook look;
    look.mark = holidays.mark(day);
    look.text = std::string(DayMarkText(look.mark));
    look.colour = look.mark == DayMark::kWorked ? kWorkedDayMark : kDayOffMark;
    look.name = std::string(holidays.name(day));
    return look;
}

bool IsRestDay(DateValue day) {
    switch (HolidaysInForce().mark(day)) {
        case DayMark::kOff:
            return true;
        case DayMark::kWorked:
            return false;
        case DayMark::kNone:
            break;
    }
    const int weekday = DayOfWeek(day);
    return weekday == 1 || weekday == 7;
}

}  // namespace quillet::views
