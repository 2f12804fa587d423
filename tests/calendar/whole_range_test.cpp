// Every day of the built-in list's range, and of the shipped list's (1901-02-19 to 2100-02-08),
// against Chinese calendars independent of ours: month starts from lunar-javascript and from the
// month table of js-calendar-converter (tools/calendar_data/), committed as data; and every
// solar term of the table against both.
#include <gtest/gtest.h>

#include <set>

#include "calendar/festivals.h"
#include "calendar/lunar.h"
#include "calendar/solar_term_table.h"
#include "calendar/solar_terms.h"
#include "core/helpers.h"
#include "test_data.h"

namespace quillet {
namespace {

// Expands the reference months over [from, to] and compares each day with the list, both the
// text form and the compiled date (which also carries the leap flag).
// Days on which the reference disagrees are collected in *differing when given (and then not
// reported as failures).
int CountDisagreements(const LunarYearList& list, DateValue from, DateValue to,
                       const char* reference = "lunar_months_2010_2032.txt",
                       std::set<DateValue>* differing = nullptr) {
    const std::vector<testdata::RefMonth> months = testdata::ReadMonths(reference);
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
                ++bad;
                if (differing)
                    differing->insert(day);
                else if (bad <= 10)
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

TEST(WholeRange, ShippedListAgreesWithBothReferencesOnEveryDay) {
    const LunarYearList& list = LunarYearList::Shipped();
    const DateValue from = EncodeDate(1901, 2, 19), to = EncodeDate(2100, 2, 8);
    EXPECT_EQ(list.firstDay(), from);
    EXPECT_EQ(list.lastDay(), to);
    EXPECT_EQ(CountDisagreements(list, from, to, "lunar_months_1901_2099_lj.txt"), 0);
    // The month table begins lunar 2057's ninth month a day earlier (2057-09-28): the new moon
    // falls 40 seconds after midnight China time by both ephemerides, and the list follows them.
    std::set<DateValue> differing;
    CountDisagreements(list, from, to, "lunar_months_1901_2099_table.txt", &differing);
    ASSERT_EQ(differing.size(), 30u);
    EXPECT_EQ(*differing.begin(), EncodeDate(2057, 9, 28));
    EXPECT_EQ(*differing.rbegin(), EncodeDate(2057, 10, 27));
    EXPECT_EQ(GregorianToLunar(list, from - 1), kNoLunarDate);
    EXPECT_EQ(GregorianToLunar(list, to + 1), kNoLunarDate);
    // The text-based conversion walks the same lines to the same answers.
    const std::string text = list.text();
    for (DateValue day = from - 3; day <= to + 3; day += 37)
        ASSERT_EQ(GregorianToLunar(text, day), GregorianToLunar(list, day)) << day;
}

// 除夕 is the day before each 正月初一, and no other day; 春节 and the other lunar festivals fall
// on their lunar days of the ordinary months, never in a leap month. The list's last day
// (2100-02-08) is 除夕 of lunar 2099 but its next day lies outside the list, so the rule cannot
// name it.
TEST(WholeRange, LunarFestivalsOnEveryDayOfTheShippedList) {
    const LunarYearList& list = LunarYearList::Shipped();
    const DateValue from = EncodeDate(1901, 2, 19), to = EncodeDate(2100, 2, 8);
    int eves = 0, bad = 0, leapMidAutumns = 0;
    for (DateValue day = from; day <= to; day += 1) {
        const LunarDate l = *list.Lookup(day);
        const auto next = list.Lookup(day + 1);
        const bool eve = next && next->month == 1 && next->day == 1 && !next->leap;
        const std::string festival = getjr(1, day, list);
        eves += eve;
        std::string want = eve ? "除夕" : "";
        const bool ordinary = !l.leap;
        if (ordinary && l.month == 1 && l.day == 1) want = "春节";
        if (ordinary && l.month == 8 && l.day == 15) want = "中秋节";
        if (ordinary && l.month == 12 && l.day == 8) want = "腊八节";
        leapMidAutumns += l.leap && l.month == 8 && l.day == 15;
        // A leap month's days have no festival of their own (1957, 1976, 1995, 2052, 2071 and
        // 2090 have a leap eighth month: 中秋 comes once).
        const bool wantKnown = eve || l.leap || (l.month == 1 && l.day == 1) ||
                               (l.month == 8 && l.day == 15) || (l.month == 12 && l.day == 8);
        if (wantKnown ? festival != want : festival.find("除夕") != std::string::npos) {
            if (++bad <= 10)
                ADD_FAILURE() << FormatDateSep(day, "-") << " " << LunarDateText(l) << ": "
                              << festival << ", want " << want;
        }
    }
    EXPECT_EQ(eves, 2099 - 1901);  // every lunar year but the last
    EXPECT_EQ(leapMidAutumns, 6);
    EXPECT_EQ(getjr(1, to, list), "");
    EXPECT_EQ(getjr(1, EncodeDate(2100, 2, 7), list), "");
    EXPECT_EQ(getjr(1, EncodeDate(2099, 1, 20), list), "除夕");
}

// Every term of the table, 1901 to 2100, against both references. The term table of
// js-calendar-converter differs on six days, each a term within minutes of midnight China time
// (the table keeps China Standard Time; before 1929 the almanacs of the day counted in Beijing
// local time or with an older theory).
TEST(WholeRange, SolarTermsAgreeWithBothReferences) {
    for (const char* reference :
         {"solar_terms_1901_2100_lj.txt", "solar_terms_1901_2100_table.txt"}) {
        SCOPED_TRACE(reference);
        const std::vector<testdata::RefTerm> terms = testdata::ReadTerms(reference);
        ASSERT_EQ(terms.size(), 24u * 200u);
        std::set<std::string> differing;
        for (const testdata::RefTerm& t : terms) {
            const CivilDate d = DecodeDate(t.day);
            if (SolarTermIndex(d.year, d.month, d.day) != t.term)
                differing.insert(FormatDateSep(t.day, "-"));
        }
        const std::set<std::string> expected =
            std::string(reference).find("table") == std::string::npos
                ? std::set<std::string>{}
                : std::set<std::string>{"1912-11-23", "1913-09-24", "1917-12-07",
                                        "1927-09-08", "1928-06-21", "1979-01-21"};
        EXPECT_EQ(differing, expected);
    }
    EXPECT_EQ(SolarTermIndex(2100, 12, 22), 24);
    EXPECT_EQ(SolarTermIndex(2101, 1, 5), 0);
}

}  // namespace
}  // namespace quillet
