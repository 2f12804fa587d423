// HolidayCalendar: the official days off (休) and the weekend days that are worked instead (班)
// of mainland China, one arrangement a year as the State Council publishes it, read from files
// of the holiday-cn form: {"year": 2027, "papers": [...], "days": [{"name": "春节", "date":
// "2027-02-05", "isOffDay": true}, ...]}. A year's file may also list days of the December
// before (the New Year holiday). Days no file lists are ordinary days: Monday to Friday worked.
//
// The arrangements of 2007 to 2027 are shipped with the program (vqdown/holidays/) and compiled
// in as well, so that a replacement file that turns out bad still leaves the shipped year.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_value.h"

namespace quillet {

enum class DayMark : uint8_t {
    kNone,    // an ordinary day
    kOff,     // 休: an official day off
    kWorked,  // 班: a weekend day worked in exchange
};

// The mark as the calendars show it: "休", "班" or "".
std::string_view DayMarkText(DayMark mark);

struct HolidayDay {
    int32_t day = 0;  // day number (DateOf)
    bool off = false;
    std::string name;
    friend bool operator==(const HolidayDay&, const HolidayDay&) = default;
};

// One year's arrangement as a file gives it.
struct HolidayYear {
    int year = 0;
    std::vector<HolidayDay> days;  // in ascending order of day, each day once
    friend bool operator==(const HolidayYear&, const HolidayYear&) = default;
};

struct HolidayYearParse {
    std::optional<HolidayYear> year;
    std::string problem;  // why the text cannot be used; set exactly when year is not
};

// Reads and checks one year's file. expectedYear (from the file's name; 0 for none) must equal
// its "year". Refused: text that is not JSON, a missing or mistyped member, a year outside
// 1901..2099, a date that is not YYYY-MM-DD or lies outside the year and the December before, a
// date listed twice, an empty name.
HolidayYearParse ParseHolidayYear(std::string_view bytes, int expectedYear = 0);

// The year a file name such as "2027.json" names, or 0.
int HolidayFileYear(std::string_view fileName);

class HolidayCalendar {
  public:
    // No year known: every day is ordinary.
    HolidayCalendar() = default;
    // The arrangements shipped with the program, parsed once.
    static const HolidayCalendar& Shipped();

    // Puts a year's arrangement in place of the one held for that year. A day that two years'
    // files both list keeps the later year's entry (the notice that decides its New Year).
    void put(HolidayYear year);

    DayMark mark(DateValue day) const;
    // The holiday's name ("春节") on a marked day, else "".
    std::string_view name(DateValue day) const;
    bool isDayOff(DateValue day) const { return mark(day) == DayMark::kOff; }
    bool isWorkedWeekend(DateValue day) const { return mark(day) == DayMark::kWorked; }
    // An official working day: Monday to Friday that is not a day off, or a 班 day.
    bool isWorkday(DateValue day) const;
    // The first official working day on or after day.
    DateValue workdayFrom(DateValue day) const;

    // Whether an arrangement of that year is held.
    bool covers(int year) const { return years_.count(year) != 0; }
    std::vector<int> years() const;
    const HolidayYear* yearOf(int year) const;

    // Grows whenever a calendar is changed; caches keyed by a calendar compare it too.
    uint64_t version() const { return version_; }

    friend bool operator==(const HolidayCalendar& a, const HolidayCalendar& b) {
        return a.years_ == b.years_;
    }

  private:
    void index();
    std::map<int, HolidayYear> years_;
    // Every listed day of every year, ascending, for the lookups.
    std::vector<HolidayDay> entries_;
    uint64_t version_ = 0;
};

// The arrangement in force for the whole program: the shipped one until replaced. The reference
// stays valid for the life of the program (a replaced calendar is kept, not freed), so readers on
// any thread may hold it through one query.
const HolidayCalendar& HolidaysInForce();
void PutHolidaysInForce(HolidayCalendar calendar);

}  // namespace quillet
