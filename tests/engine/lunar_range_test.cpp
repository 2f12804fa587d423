// Lunar yearly and monthly records over the shipped lunar list (1901 to 2099): they recur on
// their lunar days far from the built-in years, through a leap eleventh month (2033) and in the
// list's last year.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "calendar/lunar.h"
#include "core/helpers.h"
#include "engine/view_protocol.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::Table;

const LunarYearList& Shipped() {
    return LunarYearList::Shipped();
}

// The first day of lunar (year, month, day), leap repeats aside.
DateValue LunarDay(int year, int month, int day) {
    for (DateValue d = EncodeDate(year, 1, 1) - 60; d < EncodeDate(year + 1, 3, 1); d += 1) {
        const auto l = Shipped().Lookup(d);
        if (l && l->year == year && l->month == month && l->day == day && !l->leap) return d;
    }
    throw std::invalid_argument("no such lunar day");
}

// The 三十 of the last 30-day month of a lunar year.
DateValue LastThirtieth(int year) {
    for (int month = 12; month >= 1; --month) {
        try {
            return LunarDay(year, month, 30);
        } catch (const std::invalid_argument&) {
        }
    }
    throw std::invalid_argument("no 30-day month");
}

std::vector<std::string> Texts(const std::vector<DateValue>& days) {
    std::vector<std::string> out;
    for (DateValue d : days) out.push_back(FormatDateSep(d, "-"));
    return out;
}

TEST(LunarRecordsOverTheShippedList, RecurIn1950And2033And2099) {
    struct Year {
        int year;
        std::vector<std::string> winterFifteenth;  // the yearly record's one day, as known
        std::string leapFirst;                     // 初一 of the leap month, "" without one
    };
    const Year years[] = {
        {1950, {"1950-12-23"}, ""},
        {2033, {"2033-12-06"}, "2033-12-22"},  // 闰十一月: the yearly record stays in month 11
        {2099, {"2099-12-26"}, "2099-03-22"},  // 闰二月, and the list's last lunar year
    };
    for (const Year& y : years) {
        SCOPED_TRACE(y.year);
        // Made in the lunar year before: yearly on 十一月十五 and 八月十五, monthly on 初一 and
        // 三十.
        ScheduleTable t = Table({
            {.subject = "冬月十五",
             .start = FormatDateSep(LunarDay(y.year - 1, 11, 15), "-"),
             .yearly = "农"},
            {.subject = "中秋",
             .start = FormatDateSep(LunarDay(y.year - 1, 8, 15), "-"),
             .yearly = "农"},
            {.subject = "初一",
             .start = FormatDateSep(LunarDay(y.year - 1, 12, 1), "-"),
             .monthly = "农"},
            {.subject = "三十",
             .start = FormatDateSep(LastThirtieth(y.year - 1), "-"),
             .monthly = "农"},
        });
        // The whole lunar year: from its 正月初一 to the day before the next one (for 2099 the
        // list's last day, 2100-02-08).
        const DateValue first = LunarDay(y.year, 1, 1);
        const DateValue last =
            y.year < 2099 ? LunarDay(y.year + 1, 1, 1) - 1 : EncodeDate(2100, 2, 8);
        ASSERT_GE(Shipped().lastDay(), last);
        std::map<std::string, std::vector<std::string>> listed;
        for (const AgendaRow& row :
             CollectAgenda(t, first, static_cast<int>(last - first) + 1, Shipped(), first))
            listed[row.displaySubject].push_back(FormatDateSep(row.day, "-"));

        EXPECT_EQ(listed["冬月十五"], y.winterFifteenth);
        EXPECT_EQ(listed["中秋"], Texts({LunarDay(y.year, 8, 15)}));
        // Monthly: every month's 初一 (the leap month's too), and the 三十 of a 30-day month or
        // the last day of a 29-day one: the last day of every month.
        std::vector<DateValue> firsts, thirtieths;
        for (DateValue d = first; d <= last; d += 1) {
            const LunarDate l = *Shipped().Lookup(d);
            if (l.day == 1) firsts.push_back(d);
            const auto next = Shipped().Lookup(d + 1);
            if (!next || next->day == 1) thirtieths.push_back(d);
        }
        EXPECT_EQ(firsts.size(), y.leapFirst.empty() ? 12u : 13u);
        EXPECT_EQ(listed["初一"], Texts(firsts));
        EXPECT_EQ(listed["三十"], Texts(thirtieths));
        if (!y.leapFirst.empty()) {
            const LunarDate leap = *Shipped().Lookup(D(y.leapFirst));
            EXPECT_TRUE(leap.leap && leap.day == 1);
        }
    }
}

}  // namespace
}  // namespace quillet
