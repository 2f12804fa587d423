// Every day of the built-in list's range against an independent Chinese calendar: month starts
// generated with lunar-javascript (tools/calendar_data/lunar_months.js), committed as data.
#include <gtest/gtest.h>

#include "calendar/lunar.h"
#include "core/helpers.h"
#include "test_data.h"

namespace quillet {
namespace {

// Expands the reference months over [from, to] and compares each day with the list, both the
// text form and the compiled date (which also carries the leap flag).
int CountDisagreements(const LunarYearList& list, DateValue from, DateValue to) {
    const std::vector<testdata::RefMonth> months =
        testdata::ReadMonths("lunar_months_2010_2032.txt");
    EXPECT_GT(months.size(), 280u);
    int bad = 0, days = 0;
    for (const testdata::RefMonth& m : months) {
        for (int i = 0; i < m.days; ++i) {
            const DateValue day = m.first + i;
            if (day < from || day > to) continue;
            ++days;
            const LunarDate want{m.year, m.month, i + 1, m.leap};
            const std::string wantText = LunarDateText(want);
            const std::string got = GregorianToLunar(list, day);
            if (got != wantText || list.Lookup(day) != want) {
                if (++bad <= 10)
                    ADD_FAILURE() << FormatDateSep(day, "-") << ": list " << got << ", reference "
                                  << wantText << (m.leap ? " (leap)" : "");
            }
        }
    }
    EXPECT_EQ(days, static_cast<int>(to - from) + 1) << "reference does not cover the range";
    return bad;
}

TEST(WholeRange, BuiltInListAgreesWithReferenceOnEveryDay) {
    const LunarYearList& list = LunarYearList::BuiltIn();
    const DateValue from = EncodeDate(2010, 2, 14), to = EncodeDate(2031, 1, 22);
    EXPECT_EQ(list.firstDay(), from);
    EXPECT_EQ(list.lastDay(), to);
    EXPECT_EQ(to - from + 1, 7648);
    EXPECT_EQ(CountDisagreements(list, from, to), 0);
    // The text-based conversion walks the same lines to the same answers.
    const std::string text = list.text();
    for (DateValue day = from - 3; day <= to + 3; day += 1)
        ASSERT_EQ(GregorianToLunar(text, day), GregorianToLunar(list, day)) << day;
}

TEST(WholeRange, LongerReplacementListExtendsTheRange) {
    // A list made by the same tool up to lunar 2032 (the last year before 2033's leap eleventh
    // month, which the one-digit leap character cannot hold).
    const LunarListLoad load = LoadLunarYearList(testdata::Path("rl_2010_2032.txt"));
    ASSERT_TRUE(load.fromFile) << load.message();
    const DateValue from = EncodeDate(2010, 2, 14), to = load.list.lastDay();
    EXPECT_EQ(to, EncodeDate(2033, 1, 30));
    EXPECT_EQ(CountDisagreements(load.list, from, to), 0);
    EXPECT_EQ(GregorianToLunar(load.list, to + 1), kNoLunarDate);
}

}  // namespace
}  // namespace quillet
