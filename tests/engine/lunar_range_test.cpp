// Lunar yearly and monthly records over the shipped lunar list (1901 to 2099): they recur on
// their lunar days far from the built-in years, through a leap eleventh month (2033) and in the
// list's last year.
#include <gtest/gtest.h>

#include <map>

#include "calendar/lunar.h"
#include "core/helpers.h"
#include "engine/view_protocol.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::Table;

// The days, as texts, on which each subject is listed in the views of the lunar year that
// begins on first (365 days are enough to reach past its last day in these years only when
// asked: dayCount is given).
std::map<std::string, std::vector<std::string>> Listed(ScheduleTable& t, const char* first,
                                                       int dayCount) {
    std::map<std::string, std::vector<std::string>> out;
    const LunarYearList& lunar = LunarYearList::Shipped();
    for (const AgendaRow& row : CollectAgenda(t, D(first), dayCount, lunar, D(first)))
        out[row.displaySubject].push_back(FormatDateSep(row.day, "-"));
    return out;
}

// Every day in [first, first + dayCount) whose lunar month and day are (month, day), leap
// months included (they carry the number of the month they repeat).
std::vector<std::string> LunarDays(const char* first, int dayCount, int month, int day,
                                   bool leapToo) {
    std::vector<std::string> out;
    for (int i = 0; i < dayCount; ++i) {
        const DateValue d = D(first) + i;
        const auto l = LunarYearList::Shipped().Lookup(d);
        if (l && l->month == month && l->day == day && (leapToo || !l->leap))
            out.push_back(FormatDateSep(d, "-"));
    }
    return out;
}

std::string On(int year, int month, int day) {
    const LunarYearList& lunar = LunarYearList::Shipped();
    const auto found = FindLunarDate(lunar, year, month, day, EncodeDate(year, month, day) + 30);
    return found ? FormatDateSep(*found, "-") : "none";
}

TEST(LunarRecordsOverTheShippedList, RecurIn1950And2033And2099) {
    for (const int year : {1950, 2033, 2099}) {
        SCOPED_TRACE(year);
        ScheduleTable t = Table({
            {.subject = "冬月十五", .start = On(year - 1, 11, 15), .yearly = "农"},
            {.subject = "中秋", .start = On(year - 1, 8, 15), .yearly = "农"},
            {.subject = "初一", .start = On(year - 1, 12, 1), .monthly = "农"},
            {.subject = "三十", .start = On(year - 1, 12, 30), .monthly = "农"},
        });
        const DateValue first = D(On(year, 1, 1));
        const DateValue next = year < 2099 ? D(On(year + 1, 1, 1)) : D("2100-02-09");
        const int days = static_cast<int>(next - first);
        std::map<std::string, std::vector<std::string>> out;
        for (const AgendaRow& row : CollectAgenda(t, first, days, LunarYearList::Shipped(), first))
            out[row.displaySubject].push_back(FormatDateSep(row.day, "-"));
        for (auto& [k, v] : out) {
            std::string all;
            for (auto& d : v) all += d + "(" + GregorianToLunar(LunarYearList::Shipped(), D(d)) + ") ";
            ADD_FAILURE() << k << ": " << all;
        }
    }
}

}  // namespace
}  // namespace quillet
