// The holiday arrangements: the shipped years, the reader's refusals, and the lookups.
#include "calendar/holidays.h"

#include <gtest/gtest.h>

#include "tests/calendar/test_data.h"

namespace quillet {
namespace {

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

TEST(Holidays, ShippedYearsAroundSpringFestivalAndNationalDay) {
    const HolidayCalendar& c = HolidayCalendar::Shipped();
    EXPECT_EQ(c.years().front(), 2007);
    EXPECT_EQ(c.years().back(), 2027);
    EXPECT_FALSE(c.covers(2028));
    struct Case {
        DateValue day;
        DayMark mark;
        std::string_view name;
        bool workday;
    };
    const Case cases[] = {
        {D(2027, 2, 4), DayMark::kNone, "", true},         // Thursday before 春节
        {D(2027, 2, 5), DayMark::kOff, "春节", false},     // Friday, 除夕
        {D(2027, 2, 8), DayMark::kOff, "春节", false},     // Monday
        {D(2027, 2, 14), DayMark::kWorked, "春节", true},  // Sunday worked
        {D(2027, 1, 31), DayMark::kWorked, "春节", true},
        {D(2027, 2, 20), DayMark::kNone, "", false},  // an ordinary Saturday
        {D(2026, 10, 1), DayMark::kOff, "国庆节", false},
        {D(2027, 9, 26), DayMark::kWorked, "国庆节", true},
        {D(2027, 10, 9), DayMark::kWorked, "国庆节", true},  // a 班 Saturday
        // The December before a year, listed in that year's file.
        {D(2006, 12, 30), DayMark::kWorked, "元旦", true},
        {D(2007, 12, 31), DayMark::kOff, "元旦", false},
        // A year without data: the ordinary week.
        {D(2028, 1, 3), DayMark::kNone, "", true},
        {D(2028, 10, 2), DayMark::kNone, "", true},
        {D(2028, 10, 7), DayMark::kNone, "", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.day);
        EXPECT_EQ(c.mark(k.day + 0.75), k.mark);  // a time of day is ignored
        EXPECT_EQ(c.name(k.day), k.name);
        EXPECT_EQ(c.isWorkday(k.day), k.workday);
    }
    // The next working day after the nine days off of 春节 2027 is the worked Sunday.
    EXPECT_EQ(c.workdayFrom(D(2027, 2, 5)), D(2027, 2, 14));
    EXPECT_EQ(c.workdayFrom(D(2027, 2, 4)), D(2027, 2, 4));
    EXPECT_EQ(c.workdayFrom(D(2027, 10, 1)), D(2027, 10, 8));
}

TEST(Holidays, ReaderRefusesBadFilesWithTheReason) {
    auto file = [](std::string days, int year = 2028) {
        return "{\"year\": " + std::to_string(year) + ", \"papers\": [], \"days\": [" + days + "]}";
    };
    const std::string good = R"({"name": "元旦", "date": "2028-01-01", "isOffDay": true})";
    struct Case {
        std::string text;
        int expectedYear;
        std::string_view reason;  // part of the problem's text
    };
    const Case cases[] = {
        {testdata::ReadBytes("holidays/missing_comma.json"), 0, "不是有效的 JSON"},
        {testdata::ReadBytes("holidays/date_twice.json"), 0, "日期 2027-12-31 出现了两次"},
        {"", 0, "不是有效的 JSON"},
        {"[1, 2]", 0, "不是一个 JSON 对象"},
        {R"({"days": []})", 0, "year"},
        {R"({"year": "2028", "days": []})", 0, "year"},
        {R"({"year": 1800, "days": []})", 0, "1901 到 2099"},
        {R"({"year": 2028})", 0, "days"},
        {file(good), 2027, "文件名是 2027 年，内容却是 2028 年"},
        {file(R"({"name": "国庆节", "date": "2027-10-01", "isOffDay": true})"), 0,
         "2027-10-01 不属于 2028 年"},
        {file(R"({"name": "元旦", "date": "2029-01-01", "isOffDay": true})"), 0, "不属于"},
        {file(R"({"name": "元旦", "date": "2028-02-30", "isOffDay": true})"), 0, "不是 YYYY-MM-DD"},
        {file(R"({"name": "元旦", "date": "2028/01/01", "isOffDay": true})"), 0, "不是 YYYY-MM-DD"},
        {file(R"({"name": "元旦", "date": "2028-01-01", "isOffDay": "yes"})"), 0, "isOffDay"},
        {file(R"({"name": "", "date": "2028-01-01", "isOffDay": true})"), 0, "name"},
        {file(R"({"date": "2028-01-01", "isOffDay": true})"), 0, "name"},
        {file("7"), 0, "第 1 项不是一个对象"},
        {"{\"year\": 2028, \"days\": [{\"name\": \"\xff\", \"date\": \"2028-01-01\", "
         "\"isOffDay\": true}]}",
         0, "JSON"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const HolidayYearParse p = ParseHolidayYear(k.text, k.expectedYear);
        EXPECT_FALSE(p.year);
        EXPECT_NE(p.problem.find(k.reason), std::string::npos) << p.problem;
    }
    // The December before is the year's; the name's year is checked only when given.
    const HolidayYearParse ok =
        ParseHolidayYear(file(R"({"name": "元旦", "date": "2028-01-01", "isOffDay": true},
                {"name": "元旦", "date": "2027-12-30", "isOffDay": false})"),
                         2028);
    ASSERT_TRUE(ok.year) << ok.problem;
    EXPECT_EQ(ok.problem, "");
    ASSERT_EQ(ok.year->days.size(), 2u);
    EXPECT_EQ(ok.year->days[0].day, D(2027, 12, 30));  // in order of day
    EXPECT_FALSE(ok.year->days[0].off);
}

TEST(Holidays, FileNamesGiveTheirYear) {
    EXPECT_EQ(HolidayFileYear("2027.json"), 2027);
    for (std::string_view name : {"2027.JSON", "2027.json~", "schema.json", "202.json", "x"})
        EXPECT_EQ(HolidayFileYear(name), 0) << name;
}

TEST(Holidays, AReplacedYearReplacesAllOfItsDaysAndTheLaterYearDecidesShared) {
    HolidayCalendar c = HolidayCalendar::Shipped();
    HolidayYear y2008;
    y2008.year = 2008;
    y2008.days = {{static_cast<int32_t>(D(2008, 5, 2)), true, "劳动节"}};
    const uint64_t before = c.version();
    c.put(y2008);
    EXPECT_NE(c.version(), before);
    EXPECT_EQ(c.mark(D(2008, 5, 2)), DayMark::kOff);
    // The shipped 2008 file's days are gone, those of the December before included.
    EXPECT_EQ(c.mark(D(2008, 2, 6)), DayMark::kNone);
    EXPECT_EQ(c.mark(D(2007, 12, 29)), DayMark::kNone);
    EXPECT_EQ(c.mark(D(2007, 10, 1)), DayMark::kOff);  // 2007's own file stays

    // A day that two years list: the later year's file decides.
    HolidayYear y2009;
    y2009.year = 2009;
    y2009.days = {{static_cast<int32_t>(D(2008, 12, 31)), false, "元旦"}};
    y2008.days.push_back({static_cast<int32_t>(D(2008, 12, 31)), true, "别的"});
    c.put(y2008);
    c.put(y2009);
    EXPECT_EQ(c.mark(D(2008, 12, 31)), DayMark::kWorked);
    EXPECT_EQ(c.name(D(2008, 12, 31)), "元旦");
}

TEST(Holidays, InForceIsTheShippedUntilReplaced) {
    EXPECT_EQ(HolidaysInForce(), HolidayCalendar::Shipped());
    HolidayCalendar none;
    PutHolidaysInForce(none);
    const HolidayCalendar& held = HolidaysInForce();
    EXPECT_EQ(held.mark(D(2027, 2, 8)), DayMark::kNone);
    PutHolidaysInForce(HolidayCalendar::Shipped());
    EXPECT_EQ(HolidaysInForce().mark(D(2027, 2, 8)), DayMark::kOff);
    // A reference taken earlier still reads.
    EXPECT_EQ(held.mark(D(2027, 2, 8)), DayMark::kNone);
}

}  // namespace
}  // namespace quillet
