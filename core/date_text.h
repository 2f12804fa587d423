// Date texts: the system-wide separator, the base short-date conversion, the tolerant parsers
// and the fixed-layout formatters that every stored date text goes through.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/date_value.h"

namespace quillet {

// "-" or "/"; "-" until ChooseDateSeparators runs at start-up.
const std::string& DateSep();
// The other one of the two.
const std::string& AltDateSep();
// Sets DateSep to "-" when the base conversion reads "2001-01-22", else to "/".
void ChooseDateSeparators();
// For tests and for the start-up probe of other platforms.
void SetDateSeparators(const std::string& dateSep);

// The base conversions (the platform's short-date and date-time forms): year, DateSep, month,
// DateSep, day, with a four-digit year and one- or two-digit month and day; the date-time form
// also takes an optional blank and h:nn or h:nn:ss. Blanks around the text are allowed.
std::optional<DateValue> BaseStrToDate(std::string_view text);
std::optional<DateValue> BaseStrToDateTime(std::string_view text);
// A time of day "h:nn[:ss]" (one- or two-digit hour), as the base conversion reads it.
std::optional<DateValue> BaseStrToTime(std::string_view text);

// Tolerant readers: empty text gives now - 365 days (the date part for ParseDateLoose),
// a text that none of the three tries reads gives 0. They never throw.
DateValue ParseDateLoose(std::string_view text, DateValue now);
DateValue ParseDateTimeLoose(std::string_view text, DateValue now);

// 2010-02-14 with "-" ; FormatDateTimeSep adds " 08:05:00".
std::string FormatDateSep(DateValue date, std::string_view sep);
std::string FormatDateTimeSep(DateValue dateTime, std::string_view sep);
// hh:mm:ss, two digits each.
std::string FormatTimeText(DateValue time);

// The date; when the day does not exist, day-1, day-2, day-3 in turn (the 31st becomes the
// last day of a shorter month). Throws ConversionError when the fourth try fails too.
DateValue SafeEncodeDate(unsigned year, unsigned month, unsigned day);

// 1..4 from the month.
int QuarterOfDate(DateValue date);
// "日" for Sunday, "一" ... "六" for Monday ... Saturday.
std::string WeekdayGlyph(DateValue date);

}  // namespace quillet
