#include "core/date_value.h"

#include <chrono>
#include <cmath>

#include "core/errors.h"

namespace quillet {

namespace {
// Day number of 1899-12-30 in the days-since-1970 count of std::chrono.
constexpr int kEpochOffset = -25569;

std::chrono::sys_days ToSysDays(DateValue value) {
    return std::chrono::sys_days{
        std::chrono::days{static_cast<int>(std::floor(value)) + kEpochOffset}};
}
}  // namespace

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<DateValue> TryEncodeDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{year},
                                          std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    const auto days = std::chrono::sys_days{ymd}.time_since_epoch().count();
    return static_cast<DateValue>(days - kEpochOffset);
}

DateValue EncodeDate(int year, int month, int day) {
    if (auto value = TryEncodeDate(year, month, day)) return *value;
    throw ConversionError("not a valid date: " + std::to_string(year) + "-" +
                          std::to_string(month) + "-" + std::to_string(day));
}

DateValue EncodeTime(int hour, int minute, int second, int millisecond) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        throw ConversionError("not a valid time of day");
    }
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

CivilDate DecodeDate(DateValue value) {
    // A time that rounds up to the next whole millisecond day belongs to the next day.
    const double ms = std::round(TimeOf(value) * 86400000.0);
    const DateValue day = ms >= 86400000.0 ? std::floor(value) + 1 : std::floor(value);
    const std::chrono::year_month_day ymd{ToSysDays(day)};
    return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

ClockTime DecodeTime(DateValue value) {
    long long ms = std::llround(TimeOf(value) * 86400000.0);
    if (ms >= 86400000) ms = 0;
    ClockTime t;
    t.hour = static_cast<int>(ms / 3600000);
    t.minute = static_cast<int>(ms / 60000 % 60);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.millisecond = static_cast<int>(ms % 1000);
    return t;
}

int DayOfWeek(DateValue value) {
    const CivilDate d = DecodeDate(value);
    const std::chrono::weekday wd{std::chrono::sys_days{std::chrono::year_month_day{
        std::chrono::year{d.year}, std::chrono::month{static_cast<unsigned>(d.month)},
        std::chrono::day{static_cast<unsigned>(d.day)}}}};
    return static_cast<int>(wd.c_encoding()) + 1;
}

}  // namespace quillet
