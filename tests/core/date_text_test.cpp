#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

class DateTextTest : public ::testing::Test {
  protected:
    void TearDown() override { SetDateSeparators("-"); }
    const DateValue now_ = EncodeDate(2026, 12, 24) + EncodeTime(9, 30, 0);
};

TEST_F(DateTextTest, ParseDateLooseReadsEitherSeparatorWhateverTheBaseExpects) {
    for (const char* sep : {"-", "/"}) {
        SetDateSeparators(sep);
        EXPECT_EQ(ParseDateLoose("2010/02/14", now_), EncodeDate(2010, 2, 14)) << sep;
        EXPECT_EQ(ParseDateLoose("2010-02-14", now_), EncodeDate(2010, 2, 14)) << sep;
        EXPECT_EQ(ParseDateLoose("2010-04-5", now_), EncodeDate(2010, 4, 5)) << sep;
    }
}

TEST_F(DateTextTest, ParseDateLooseFallbacks) {
    EXPECT_EQ(ParseDateLoose("", now_), EncodeDate(2026, 12, 24) - 365);
    EXPECT_EQ(ParseDateLoose("abc", now_), 0);
    EXPECT_EQ(ParseDateLoose("2010-02-14 08:05:00", now_), 0);
    EXPECT_EQ(ParseDateLoose("2010-02-30", now_), 0);
    EXPECT_EQ(ParseDateLoose("2010-02-14x", now_), 0);
}

TEST_F(DateTextTest, ParseDateTimeLoose) {
    const DateValue expected = EncodeDate(2010, 2, 14) + EncodeTime(8, 5, 0);
    EXPECT_DOUBLE_EQ(ParseDateTimeLoose("2010-02-14 08:05:00", now_), expected);
    EXPECT_DOUBLE_EQ(ParseDateTimeLoose("2010/02/14 08:05:00", now_), expected);
    EXPECT_DOUBLE_EQ(ParseDateTimeLoose("2010-02-14 8:05", now_), expected);
    EXPECT_EQ(ParseDateTimeLoose("2010-02-14", now_), EncodeDate(2010, 2, 14));
    EXPECT_DOUBLE_EQ(ParseDateTimeLoose("", now_), now_ - 365);
    EXPECT_EQ(ParseDateTimeLoose("2010-02-14 25:00:00", now_), 0);
}

TEST_F(DateTextTest, SeparatorProbeKeepsDashOnThisPlatform) {
    SetDateSeparators("/");
    ChooseDateSeparators();
    EXPECT_EQ(DateSep(), "-");
    EXPECT_EQ(AltDateSep(), "/");
}

TEST_F(DateTextTest, Formatting) {
    const DateValue t = EncodeDate(2010, 2, 14) + EncodeTime(8, 5, 0);
    EXPECT_EQ(FormatDateSep(t, "-"), "2010-02-14");
    EXPECT_EQ(FormatDateTimeSep(t, "-"), "2010-02-14 08:05:00");
    EXPECT_EQ(FormatDateTimeSep(t, "/"), "2010/02/14 08:05:00");
    EXPECT_EQ(FormatTimeText(EncodeTime(23, 59, 59)), "23:59:59");
}

TEST_F(DateTextTest, SafeEncodeDateCarriesTheDayIntoShorterMonths) {
    struct Case {
        unsigned y, m, d;
        CivilDate expected;
    };
    const Case cases[] = {{2011, 2, 31, {2011, 2, 28}},
                          {2012, 2, 31, {2012, 2, 29}},
                          {2012, 2, 30, {2012, 2, 29}},
                          {2010, 4, 31, {2010, 4, 30}},
                          {2010, 1, 31, {2010, 1, 31}}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeDate(SafeEncodeDate(c.y, c.m, c.d)), c.expected)
            << c.y << "-" << c.m << "-" << c.d;
    }
    EXPECT_THROW(SafeEncodeDate(2010, 13, 1), ConversionError);
    EXPECT_THROW(SafeEncodeDate(2010, 2, 40), ConversionError);
}

TEST_F(DateTextTest, QuarterAndWeekdayGlyph) {
    const int quarters[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(QuarterOfDate(EncodeDate(2010, m, 15)), quarters[m - 1]);
    const char* glyphs[] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(WeekdayGlyph(EncodeDate(2010, 2, 14) + i), glyphs[i]);
}

}  // namespace
}  // namespace quillet
