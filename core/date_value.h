// DateValue: days since 1899-12-30 as a double, time of day as the fraction.
// Civil conversions, weekday numbers (1 = Sunday ... 7 = Saturday) and time parts.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace quillet {

using DateValue = double;

struct CivilDate {
    int year = 1899;
    int month = 12;
    int day = 30;
    friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// The date, or nothing when (year, month, day) is not a real day in 1..9999.
std::optional<DateValue> TryEncodeDate(int year, int month, int day);
// The same, throwing ConversionError for a day that does not exist.
DateValue EncodeDate(int year, int month, int day);
// A time of day as a fraction; ConversionError outside 0..23, 0..59, 0..59, 0..999.
DateValue EncodeTime(int hour, int minute, int second, int millisecond = 0);

// The day part (floor) and the time-of-day part of a value.
inline DateValue DateOf(DateValue value) {
    return std::floor(value);
}
inline DateValue TimeOf(DateValue value) {
    return value - std::floor(value);
}

CivilDate DecodeDate(DateValue value);
// Rounded to the millisecond, as stored values are.
ClockTime DecodeTime(DateValue value);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(DateValue value);

// Whole days and seconds as DateValue amounts.
constexpr DateValue kOneSecond = 1.0 / 86400.0;
constexpr DateValue kOneMinute = 1.0 / 1440.0;

}  // namespace quillet
