// Lunar (农历) date texts: the Gregorian-to-lunar conversion, the eight-digit key the
// recurrence rules and festivals compare, day names and month numerals, and the search for the
// Gregorian day of a lunar date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "calendar/lunar_year_list.h"
#include "core/date_value.h"

namespace quillet {

// The text of a date that has no lunar date.
inline constexpr std::string_view kNoLunarDate = "0000年00月零零";

// "2010年01月初一": year (4 digits), 年, month (2 digits), 月, day name. A leap month carries the
// number of the month it repeats. kNoLunarDate outside the list.
std::string GregorianToLunar(const LunarYearList& list, DateValue date);
std::string LunarDateText(const LunarDate& date);

// The lunar date as the user reads it: GregorianToLunar's text with 闰 before the month of a
// leap month ("2025年闰06月初八"); kNoLunarDate outside the list. Every display uses this form;
// the texts and keys that are compared (GregorianToLunar, LunarTextToDigits) keep theirs.
std::string LunarDisplayText(const LunarYearList& list, DateValue date);
std::string LunarDisplayText(const LunarDate& date);
// "闰" for a day of a leap month, "" for any other day.
std::string LeapMark(const LunarYearList& list, DateValue date);

// The same from the list as text (lines joined by line breaks), walked line by line. Throws
// ConversionError for a malformed year line (a leap character outside 0-9 and A-C, a line
// shorter than its month positions, a year that is not a number). Checked lists never reach that:
// prefer the LunarYearList form, which does not read the text again on every call.
std::string GregorianToLunar(std::string_view listText, DateValue date);

// "20100101" from a lunar date text, by the GBK byte positions: bytes 1-4, bytes 7-8, then the
// day name of bytes 11-14 (nothing for an unknown name; kNoLunarDate gives "000000").
std::string LunarTextToDigits(std::string_view lunarText);
// "01" .. "30" for the 30 day names (the argument is trimmed first), "" otherwise.
std::string LunarDayNameToDigits(std::string_view dayName);
// The day name of a decimal number 1..30, "" for other numbers; throws ConversionError when the
// text is not a number.
std::string LunarDayName(std::string_view number);
std::string LunarDayName(int day);
// "一" .. "十二" for a month text "01".."12" (a leading "0" is dropped), "" for other numbers;
// throws ConversionError when the text is not a number.
std::string LunarMonthNumeral(std::string_view month);

// The target text FindLunarDate searches for.
std::string LunarSearchText(int year, int month, int day);
// The Gregorian day whose lunar text is that of (year, month, day), searched in three widening
// passes around start; nothing when none matches. Of a leap month and its ordinary month, the
// earlier in the pass order wins.
std::optional<DateValue> FindLunarDate(const LunarYearList& list, int year, int month, int day,
                                       DateValue start);
// The message shown when FindLunarDate finds nothing.
std::string LunarDateNotFoundMessage(int year, int month, int day);

}  // namespace quillet
