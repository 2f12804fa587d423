// The 24 solar terms (节气) from the built-in table, 1901 to 2100, China Standard Time.
#pragma once

#include <string>

#include "core/date_value.h"

namespace quillet {

// 1..24 when a solar term falls on that day (2m - 1 the first term of month m, 2m the second),
// else 0; 0 outside 1901-2100 and for a month outside 1..12.
int SolarTermIndex(int year, int month, int day);
// The name of term 1..24 with its trailing blank ("小寒 "), " " for anything else.
std::string SolarTermNameOf(int index);
// The name of the term that falls on the date (a time of day is ignored), or " ".
std::string SolarTermName(DateValue date);

}  // namespace quillet
