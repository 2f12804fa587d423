// Festival names for a day: the Gregorian festivals and memorial days (with Mother's Day, the
// second Sunday of May) and the lunar festivals (with New Year's Eve, the day before 正月初一).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "core/date_value.h"

namespace quillet {

inline constexpr int kGregorianFestivals = 0;
inline constexpr int kLunarFestivals = 1;

// The two built-in lists, four digits (month and day) and the name.
const std::vector<std::string_view>& GregorianFestivalList();
const std::vector<std::string_view>& LunarFestivalList();

// The festival text of the day for kind 0 (Gregorian) or 1 (lunar, through the list); "" when
// there is none or for any other kind. A time of day is ignored. Lunar festivals fall in the
// ordinary month only, never again in a leap month of the same number.
std::string getjr(int kind, DateValue date, const LunarYearList& list = LunarYearList::BuiltIn());

}  // namespace quillet
