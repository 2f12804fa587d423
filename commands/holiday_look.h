// How the calendar views show the official days off and worked days: the mark "休" or "班" with
// its colour, the holiday's name, and whether a day is drawn as a rest day (a weekend day that
// is not worked, or a day off).
#pragma once

#include <string>

#include "calendar/holidays.h"
#include "commands/month_page_model.h"

namespace quillet::views {

inline constexpr Rgb kDayOffMark{222, 0, 0};
inline constexpr Rgb kWorkedDayMark{40, 64, 128};

struct HolidayLook {
    DayMark mark = DayMark::kNone;
    std::string text;  // "休", "班" or ""
    Rgb colour{};
    std::string name;  // "春节", or "" on an ordinary day
    // "春节 休" / "春节 班" for tool tips and festival rows; "" on an ordinary day.
    std::string label() const { return name.empty() ? "" : name + " " + text; }
};

// The day's look in the arrangements in force.
HolidayLook HolidayLookOf(DateValue day);

// Saturday or Sunday not worked, or a day off.
bool IsRestDay(DateValue day);

}  // namespace quillet::views
