#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

TEST(DateValue, KnownDaysAndRoundTrip) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2010, 2, 14), 40223);
    for (DateValue d = -700; d < 80000; d += 37) {
        const CivilDate c = DecodeDate(d);
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day), d);
    }
}

TEST(DateValue, InvalidDaysAreRejected) {
    EXPECT_FALSE(TryEncodeDate(2011, 2, 29));
    EXPECT_TRUE(TryEncodeDate(2012, 2, 29));
    EXPECT_FALSE(TryEncodeDate(1900, 2, 29));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29));
    EXPECT_FALSE(TryEncodeDate(2010, 13, 1));
    EXPECT_FALSE(TryEncodeDate(2010, 4, 0));
    EXPECT_THROW(EncodeDate(2010, 4, 31), ConversionError);
}

TEST(DateValue, WeekdaysRunFromSunday) {
    EXPECT_EQ(DayOfWeek(EncodeDate(2010, 2, 14)), 1);   // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 24)), 5);  // a Thursday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 26) + 0.99), 7);
}

TEST(DateValue, TimeOfDayRoundsToTheMillisecond) {
    const DateValue t = EncodeDate(2010, 2, 14) + EncodeTime(23, 59, 59);
    const ClockTime c = DecodeTime(t);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    EXPECT_EQ(c.second, 59);
    EXPECT_EQ(DecodeDate(t), (CivilDate{2010, 2, 14}));
    // A value a hair below midnight reads as the next day at 00:00:00, not as 24:00:00.
    const DateValue almost = EncodeDate(2010, 2, 15) - 1e-10;
    EXPECT_EQ(DecodeDate(almost), (CivilDate{2010, 2, 15}));
    EXPECT_EQ(DecodeTime(almost).hour, 0);
    EXPECT_THROW(EncodeTime(24, 0, 0), ConversionError);
}

}  // namespace
}  // namespace quillet
