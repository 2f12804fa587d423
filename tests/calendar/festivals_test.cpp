// Gregorian and lunar festival texts of a day.
#include "calendar/festivals.h"

#include <gtest/gtest.h>

#include "calendar/lunar.h"
#include "core/helpers.h"

namespace quillet {
namespace {

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

TEST(Festivals, GregorianAndMothersDay) {
    struct Case {
        int y, m, d;
        const char* text;
    };
    const Case cases[] = {
        {2010, 10, 1, "国庆节"},  // entry without a blank after the digits
        {2010, 7, 1, "建党节 香港回归"},
        {2010, 5, 9, "母亲节"},  // second Sunday of May 2010
        {2013, 5, 12, "护士节母亲节"},
        {2010, 5, 2, ""},   // first Sunday
        {2010, 5, 16, ""},  // third Sunday
        {2010, 8, 8, "父亲节"},
        {2010, 12, 26, "毛泽东诞辰纪念"},
        {1950, 1, 1, "元旦"},  // no table limits
        {2099, 5, 10, "母亲节"},
        {2010, 3, 9, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getjr(kGregorianFestivals, D(c.y, c.m, c.d) + 0.6), c.text)
            << c.y << "-" << c.m << "-" << c.d;
    }
}

TEST(Festivals, LunarIncludingNewYearsEve) {
    struct Case {
        int y, m, d;
        const char* text;
    };
    const Case cases[] = {
        {2010, 9, 22, "中秋节"}, {2011, 2, 3, "春节"},  {2011, 2, 2, "除夕"},  // 12月三十
        {2012, 1, 22, "除夕"},  // 2011年12月廿九, the last day of a short year
        {2012, 1, 21, ""},       {2010, 2, 13, ""},  // before the list
        {2010, 2, 28, "元宵节"}, {2011, 1, 27, "小年"}, {2011, 1, 11, "腊八节"},
        {2012, 6, 23, "端午节"}, {2031, 1, 22, ""},  // last listed day: its next day is unknown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getjr(kLunarFestivals, D(c.y, c.m, c.d) + 0.3), c.text)
            << c.y << "-" << c.m << "-" << c.d << " "
            << GregorianToLunar(LunarYearList::BuiltIn(), D(c.y, c.m, c.d));
    }
    EXPECT_EQ(getjr(2, D(2011, 2, 3)), "");
    EXPECT_EQ(getjr(kLunarFestivals, std::numeric_limits<double>::infinity()), "");
}

}  // namespace
}  // namespace quillet
