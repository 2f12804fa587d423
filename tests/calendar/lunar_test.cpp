// Gregorian-to-lunar conversion, lunar texts and keys, and the lunar date search.
#include "calendar/lunar.h"

#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

struct Case {
    int y, m, d;
    const char* lunar;
};

const Case kEdgeCases[] = {
    {2010, 2, 13, "0000年00月零零"},  // the day before the first listed New Year
    {2010, 2, 14, "2010年01月初一"},
    {2010, 3, 15, "2010年01月三十"},
    {2011, 2, 2, "2010年12月三十"},
    {2011, 2, 3, "2011年01月初一"},
    {2012, 4, 21, "2012年04月初一"},  // month 4 ...
    {2012, 5, 21, "2012年04月初一"},  // ... and its leap month give the same text
    {2012, 6, 19, "2012年05月初一"},
    {2014, 10, 24, "2014年09月初一"},  // leap month after month 9
    {2014, 11, 22, "2014年10月初一"},
    {2014, 7, 27, "2014年07月初一"},  // "6" in the 2014 line is a 30-day month
    {2029, 4, 13, "2029年02月三十"},  // "2" in the 2029 line likewise
    {2031, 1, 22, "2030年12月廿九"},
    {2031, 1, 23, "0000年00月零零"},
    {1901, 1, 1, "0000年00月零零"},
    {2100, 12, 31, "0000年00月零零"},
};

TEST(GregorianToLunar, EdgeCasesWithBothForms) {
    const LunarYearList& list = LunarYearList::BuiltIn();
    const std::string text = list.text();
    for (const Case& c : kEdgeCases) {
        SCOPED_TRACE(FormatDateSep(D(c.y, c.m, c.d), "-"));
        EXPECT_EQ(GregorianToLunar(list, D(c.y, c.m, c.d)), c.lunar);
        EXPECT_EQ(GregorianToLunar(text, D(c.y, c.m, c.d)), c.lunar);
        // A time of day converts like its day.
        EXPECT_EQ(GregorianToLunar(list, D(c.y, c.m, c.d) + 0.999), c.lunar);
        EXPECT_EQ(GregorianToLunar(text, D(c.y, c.m, c.d) + 0.5), c.lunar);
    }
}

TEST(GregorianToLunar, LeapFlagOnlyInTheCompiledForm) {
    const LunarYearList& list = LunarYearList::BuiltIn();
    EXPECT_EQ(list.Lookup(D(2012, 5, 21)), (LunarDate{2012, 4, 1, true}));
    EXPECT_EQ(list.Lookup(D(2012, 4, 21)), (LunarDate{2012, 4, 1, false}));
    EXPECT_EQ(list.Lookup(D(2012, 6, 19)), (LunarDate{2012, 5, 1, false}));
    EXPECT_FALSE(list.Lookup(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(list.Lookup(1e300));
}

TEST(GregorianToLunar, TextFormOfMalformedListsRaisesOrGivesNoDate) {
    const DateValue day = D(2010, 3, 1);
    // Leap character that is neither a digit nor A-C, and a line shorter than its month
    // positions.
    EXPECT_THROW(GregorianToLunar("2010-02-14:x\n2010[d]1,0,1,0,1,0,0,1,0,1,0,1,x", day),
                 ConversionError);
    EXPECT_THROW(GregorianToLunar("2010-02-14:x\n2010[0]1,0", D(2010, 5, 1)), ConversionError);
    // The first month is found before the short part of the line is reached.
    EXPECT_EQ(GregorianToLunar("2010-02-14:x\n2010[0]1,0", day), "2010年01月十六");
    // No year lines, a blank line ending the list, a header after the day.
    EXPECT_EQ(GregorianToLunar("2010-02-14:x", day), kNoLunarDate);
    EXPECT_EQ(GregorianToLunar("", day), kNoLunarDate);
    EXPECT_EQ(GregorianToLunar("2010-02-14:x\n \n2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x", day),
              kNoLunarDate);
    EXPECT_EQ(GregorianToLunar("2010-03-10:x\n2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x", day),
              kNoLunarDate);
}

TEST(LunarTexts, DigitsDayNamesAndNumerals) {
    EXPECT_EQ(LunarTextToDigits("2010年01月初一"), "20100101");
    EXPECT_EQ(LunarTextToDigits("2030年12月廿九"), "20301229");
    EXPECT_EQ(LunarTextToDigits("0000年00月零零"), "000000");
    EXPECT_EQ(LunarTextToDigits("2010年01月 十五"), "201001");  // bytes 11-14 are " 十" + half
    EXPECT_EQ(LunarDayNameToDigits("廿一"), "21");
    EXPECT_EQ(LunarDayNameToDigits(" 三十 "), "30");
    EXPECT_EQ(LunarDayNameToDigits("二十一"), "");
    EXPECT_EQ(LunarDayName("1"), "初一");
    EXPECT_EQ(LunarDayName("20"), "二十");
    EXPECT_EQ(LunarDayName("31"), "");
    EXPECT_EQ(LunarDayName("0"), "");
    EXPECT_EQ(LunarMonthNumeral("01"), "一");
    EXPECT_EQ(LunarMonthNumeral("10"), "十");
    EXPECT_EQ(LunarMonthNumeral("11"), "十一");
    EXPECT_EQ(LunarMonthNumeral("13"), "");
    EXPECT_THROW(LunarDayName("x"), ConversionError);
    EXPECT_THROW(LunarMonthNumeral("0x"), ConversionError);
}

TEST(FindLunarDate, PassesAndFailures) {
    const LunarYearList& list = LunarYearList::BuiltIn();
    struct Search {
        int y, m, d;
        DateValue start;
        std::optional<DateValue> found;
    };
    const Search searches[] = {
        // Pass 1 finds the ordinary fourth month; its leap month's 15th (2012-06-04) is later.
        {2012, 4, 15, D(2012, 4, 15), D(2012, 5, 5)},
        // Started inside the leap month, pass 1 finds the leap month's day.
        {2012, 4, 15, D(2012, 5, 25), D(2012, 6, 4)},
        // Today itself counts.
        {2012, 4, 15, D(2012, 5, 5), D(2012, 5, 5)},
        // Pass 2 looks back up to 40 days, pass 3 up to 80 days, both before looking ahead.
        {2010, 1, 1, D(2010, 3, 20), D(2010, 2, 14)},
        {2010, 1, 1, D(2010, 4, 30), D(2010, 2, 14)},
        {2010, 1, 1, D(2010, 6, 1), std::nullopt},  // 107 days on: out of reach
        {2012, 4, 31, D(2012, 5, 1), std::nullopt},
        {2009, 12, 1, D(2010, 1, 1), std::nullopt},
    };
    for (const Search& s : searches) {
        SCOPED_TRACE(LunarSearchText(s.y, s.m, s.d) + " from " + FormatDateSep(s.start, "-"));
        EXPECT_EQ(FindLunarDate(list, s.y, s.m, s.d, s.start + 0.25), s.found);
    }
    EXPECT_EQ(LunarDateNotFoundMessage(2012, 4, 31), "找不到这个农历的日期!\n2012年04月");
    EXPECT_EQ(LunarDateNotFoundMessage(2012, 4, 15), "找不到这个农历的日期!\n2012年04月十五");
}

// What the user reads says 闰 for a leap month; what is compared keeps one text for both.
TEST(LunarTexts, DisplayTextMarksTheLeapMonth) {
    const LunarYearList& list = LunarYearList::BuiltIn();
    struct {
        DateValue day;
        const char* shown;
        const char* compared;
    } cases[] = {
        {EncodeDate(2025, 8, 1), "2025年闰06月初八", "2025年06月初八"},
        {EncodeDate(2025, 7, 2), "2025年06月初八", "2025年06月初八"},
        {EncodeDate(2012, 5, 21), "2012年闰04月初一", "2012年04月初一"},
        {EncodeDate(2010, 2, 13), "0000年00月零零", "0000年00月零零"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LunarDisplayText(list, c.day), c.shown);
        EXPECT_EQ(GregorianToLunar(list, c.day), c.compared);
        EXPECT_EQ(LeapMark(list, c.day),
                  std::string(c.shown).find("闰") != std::string::npos ? "闰" : "");
    }
}

}  // namespace
}  // namespace quillet
