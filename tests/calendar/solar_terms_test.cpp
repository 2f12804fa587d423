// Solar terms: the byte encoding, the real dates it holds, and the names.
#include "calendar/solar_terms.h"

#include <gtest/gtest.h>

#include "calendar/solar_term_table.h"
#include "core/helpers.h"

namespace quillet {
namespace {

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

TEST(SolarTerms, IndexAndNames) {
    struct Case {
        int y, m, d, index;
        const char* name;
    };
    const Case cases[] = {
        {2010, 2, 4, 3, "立春 "},    {2010, 1, 5, 1, "小寒 "},  {2010, 12, 22, 24, "冬至 "},
        {2010, 2, 5, 0, " "},        {2010, 1, 20, 2, "大寒 "}, {2012, 2, 19, 4, "雨水 "},
        {2050, 2, 18, 4, "雨水 "},   {1901, 1, 6, 1, "小寒 "},  {2050, 12, 22, 24, "冬至 "},
        {2010, 2, 15, 0, " "},       {1900, 12, 22, 0, " "},    {2051, 1, 5, 1, "小寒 "},
        {2100, 12, 22, 24, "冬至 "}, {2101, 1, 5, 0, " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateSep(D(c.y, c.m, c.d), "-"));
        EXPECT_EQ(SolarTermIndex(c.y, c.m, c.d), c.index);
        EXPECT_EQ(SolarTermName(D(c.y, c.m, c.d) + 0.75), c.name);
    }
    EXPECT_EQ(SolarTermIndex(2010, 13, 7), 0);
    EXPECT_EQ(SolarTermIndex(2010, 0, 7), 0);
    EXPECT_EQ(SolarTermNameOf(0), " ");
    EXPECT_EQ(SolarTermNameOf(17), "白露 ");
}

TEST(SolarTerms, EveryMonthHasExactlyItsTwoTerms) {
    for (int y = kSolarTermFirstYear; y <= kSolarTermLastYear; ++y) {
        for (int m = 1; m <= 12; ++m) {
            std::vector<int> found;
            for (int d = 1; d <= DaysInMonth(y, m); ++d)
                if (int k = SolarTermIndex(y, m, d)) found.push_back(k);
            ASSERT_EQ(found, (std::vector<int>{2 * m - 1, 2 * m})) << y << "-" << m;
        }
    }
}

// The rows printed beside the encoding; the table holds the astronomical dates, which differ in
// one byte: 白露 2050 falls on 7 September (18:00 China time), not the 8th.
TEST(SolarTerms, PrintedRowsExceptTheOneCorrectedByte) {
    struct Row {
        int year;
        std::array<unsigned char, 12> bytes;
    };
    const Row rows[] = {
        {1901, {0x96, 0xB4, 0x96, 0xA6, 0x97, 0x97, 0x78, 0x79, 0x79, 0x69, 0x78, 0x77}},
        {2000, {0x96, 0xB4, 0xA5, 0xB5, 0xA6, 0xA6, 0x87, 0x88, 0x88, 0x78, 0x87, 0x86}},
        {2010, {0xA5, 0xB4, 0x96, 0xA5, 0xA6, 0x96, 0x88, 0x88, 0x78, 0x78, 0x87, 0x87}},
        {2012, {0x96, 0xB4, 0xA5, 0xB5, 0xA5, 0xA6, 0x87, 0x88, 0x87, 0x78, 0x87, 0x86}},
        {2050, {0xA5, 0xC3, 0xA5, 0xB5, 0xA6, 0xA6, 0x87, 0x88, 0x88, 0x78, 0x87, 0x87}},
    };
    for (const Row& r : rows)
        for (int m = 0; m < 12; ++m)
            EXPECT_EQ(kSolarTermTable[(r.year - 1901) * 12 + m], r.bytes[m])
                << r.year << "-" << m + 1;
}

// Terms within minutes of midnight, China time, where a coarse table goes wrong; dates as
// computed by two independent methods (see the generator).
TEST(SolarTerms, TermsCloseToMidnight) {
    struct Case {
        int y, m, d, index;
    };
    const Case cases[] = {
        {2021, 12, 21, 24},  // 冬至 23:59
        {2008, 5, 21, 10},   // 小满 00:01
        {2026, 2, 18, 4},    // 雨水 23:52
        {2014, 3, 6, 5},     // 惊蛰 00:02
        {1951, 12, 23, 24},  // 冬至 00:00
        {1979, 1, 20, 2},    // 大寒 23:59
        {2050, 9, 7, 17},    // 白露 18:00
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SolarTermIndex(c.y, c.m, c.d), c.index) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(SolarTermIndex(c.y, c.m, c.d < 15 ? c.d + 1 : c.d - 1), 0);
    }
}

}  // namespace
}  // namespace quillet
