// 法定工作日 and the three holiday rules around 春节 and 国庆 of 2026 and 2027 (and a year without
// data), each asked four ways that must agree: the range query of the views, the one-day query,
// the reminder scan run day by day on the table it rolls, and the views' protocol.
#include "engine/holiday_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "calendar/holidays.h"
#include "engine/occurrence_query.h"
#include "engine/reminder_scan.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::Rec;

const LunarYearList& Lunar() {
    return LunarYearList::Shipped();
}

ScheduleTable TableOf(const Rec& rec, HolidayRule rule, bool workdays) {
    ScheduleRecord r = test::Make(rec);
    RecordRules rules;
    rules.holidays = rule;
    rules.officialWorkdays = workdays;
    r.setRules(rules);
    ScheduleTable t;
    t.assign({r});
    return t;
}

std::string Text(DateValue day) {
    const CivilDate c = DecodeDate(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
}

using Days = std::set<std::string>;

Days RangeDays(const ScheduleTable& t, DateValue from, int count) {
    Days out;
    CompiledSchedule compiled;
    QueryOccurrences(t, compiled, from, count, Lunar(), from, ViewFilters{},
                     [&](DateValue day, const std::vector<Occurrence>& hits) {
                         if (!hits.empty()) out.insert(Text(day));
                     });
    return out;
}

Days OneDayDays(const ScheduleTable& t, DateValue from, int count) {
    Days out;
    for (int k = 0; k < count; ++k) {
        CompiledSchedule compiled;
        QueryOccurrences(t, compiled, from + k, 1, Lunar(), from, ViewFilters{},
                         [&](DateValue day, const std::vector<Occurrence>& hits) {
                             if (!hits.empty()) out.insert(Text(day));
                         });
    }
    return out;
}

// The scan a minute after the record's time, once a day, on the table it rolls itself.
Days ScanDays(ScheduleTable t, DateValue from, int count) {
    Days out;
    FakeClock clock;
    ScanClock scanClock;
    for (int k = 0; k < count; ++k) {
        clock.set(from + k + EncodeTime(8, 31, 0));
        PendingAlerts q;
        Scan(t, clock, Lunar(), false, q, nullptr, scanClock);
        if (!q.empty()) out.insert(Text(from + k));
    }
    return out;
}

// The views' protocol the query is defined by (and the look for reminders missed while the
// computer was off runs on).
Days ProtocolDays(const ScheduleTable& t, DateValue from, int count) {
    Days out;
    ScheduleTable copy = t;
    DisplayTable display;
    RunViewProtocol(copy, display, from, count, Lunar(), from, ViewFilters{},
                    [&](DateValue day, const DisplayTable&, const std::vector<size_t>& hits) {
                        if (!hits.empty()) out.insert(Text(day));
                    });
    return out;
}

// Monday to Friday from..to, less the given days, with the extra days.
Days Weekdays(const std::string& from, const std::string& to, const Days& less, const Days& more) {
    Days out = more;
    for (DateValue d = D(from); d <= D(to); d += 1) {
        const int w = DayOfWeek(d);
        if (w >= 2 && w <= 6 && !less.count(Text(d))) out.insert(Text(d));
    }
    return out;
}

struct Case {
    const char* name;
    Rec rec;
    HolidayRule rule;
    bool workdays;
    const char* from;
    const char* to;
    Days want;
};

TEST(HolidayRules, WorkdaysAndTheThreeRulesAgreeOnEveryPath) {
    const Days spring2027 = {"2027-02-08", "2027-02-09", "2027-02-10",
                             "2027-02-11", "2027-02-12", "2027-02-05"};
    const Days national2026 = {"2026-09-25", "2026-10-01", "2026-10-02",
                               "2026-10-05", "2026-10-06", "2026-10-07"};
    const Rec workday{.start = "2027-01-25", .time = "08:30:00", .weekly = "15"};
    const Case cases[] = {
        {"法定工作日 around 春节 2027: the days off go, the worked Sundays come", workday,
         HolidayRule::AsUsual, true, "2027-01-25", "2027-02-21",
         Weekdays("2027-01-25", "2027-02-21", spring2027, {"2027-01-31", "2027-02-14"})},
        {"plain Monday to Friday is unchanged", workday, HolidayRule::AsUsual, false, "2027-01-25",
         "2027-02-21", Weekdays("2027-01-25", "2027-02-21", {}, {})},
        {"法定工作日 around 国庆 2026, with the worked Saturday the 10th",
         {.start = "2026-09-14", .time = "08:30:00", .weekly = "15"},
         HolidayRule::AsUsual,
         true,
         "2026-09-14",
         "2026-10-16",
         Weekdays("2026-09-14", "2026-10-16", national2026, {"2026-09-20", "2026-10-10"})},
        {"法定工作日 in a year without data is Monday to Friday",
         {.start = "2028-01-17", .time = "08:30:00", .weekly = "15"},
         HolidayRule::AsUsual,
         true,
         "2028-01-17",
         "2028-02-06",
         Weekdays("2028-01-17", "2028-02-06", {}, {})},
        {"weekly Monday, skipped on the day off",
         {.start = "2027-02-01", .time = "08:30:00", .weekly = "一"},
         HolidayRule::Skip,
         false,
         "2027-01-28",
         "2027-02-20",
         {"2027-02-01", "2027-02-15"}},
        {"weekly Monday, moved to the worked Sunday",
         {.start = "2027-02-01", .time = "08:30:00", .weekly = "一"},
         HolidayRule::NextWorkday,
         false,
         "2027-01-28",
         "2027-02-20",
         {"2027-02-01", "2027-02-14", "2027-02-15"}},
        {"weekly Friday off on 10-01 2027, moved to the 8th, its own next Friday",
         {.start = "2027-09-24", .time = "08:30:00", .weekly = "五"},
         HolidayRule::NextWorkday,
         false,
         "2027-09-24",
         "2027-10-16",
         {"2027-09-24", "2027-10-08", "2027-10-15"}},
        {"monthly on the 8th, moved in February 2027",
         {.start = "2027-01-08", .time = "08:30:00", .monthly = "√"},
         HolidayRule::NextWorkday,
         false,
         "2027-01-01",
         "2027-03-31",
         {"2027-01-08", "2027-02-14", "2027-03-08"}},
        {"monthly on the 5th, skipped in February 2027",
         {.start = "2027-01-05", .time = "08:30:00", .monthly = "√"},
         HolidayRule::Skip,
         false,
         "2027-01-01",
         "2027-03-31",
         {"2027-01-05", "2027-03-05"}},
        {"yearly on 10-01, moved to 10-08 in 2027",
         {.start = "2027-10-01", .time = "08:30:00", .yearly = "√"},
         HolidayRule::NextWorkday,
         false,
         "2027-09-20",
         "2027-10-20",
         {"2027-10-08"}},
        {"yearly on 10-01, skipped in 2026",
         {.start = "2026-10-01", .time = "08:30:00", .yearly = "√"},
         HolidayRule::Skip,
         false,
         "2026-09-20",
         "2026-10-20",
         {}},
        {"yearly on 10-01 of 2028, a year without data: as usual",
         {.start = "2028-10-01", .time = "08:30:00", .yearly = "√"},
         HolidayRule::NextWorkday,
         false,
         "2028-09-20",
         "2028-10-20",
         {"2028-10-01"}},
        {"yearly on 10-01 as usual rings on the day off",
         {.start = "2027-10-01", .time = "08:30:00", .yearly = "√"},
         HolidayRule::AsUsual,
         false,
         "2027-09-20",
         "2027-10-20",
         {"2027-10-01"}},
        {"daily, skipped on the seven days off",
         {.start = "2027-09-28", .time = "08:30:00", .daily = "√"},
         HolidayRule::Skip,
         false,
         "2027-09-28",
         "2027-10-10",
         {"2027-09-28", "2027-09-29", "2027-09-30", "2027-10-08", "2027-10-09", "2027-10-10"}},
        {"daily, the days off's occurrences all on the next working day, once",
         {.start = "2027-09-28", .time = "08:30:00", .daily = "√"},
         HolidayRule::NextWorkday,
         false,
         "2027-09-28",
         "2027-10-10",
         {"2027-09-28", "2027-09-29", "2027-09-30", "2027-10-08", "2027-10-09", "2027-10-10"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const ScheduleTable t = TableOf(k.rec, k.rule, k.workdays);
        const DateValue from = D(k.from);
        const int count = static_cast<int>(D(k.to) - from) + 1;
        EXPECT_EQ(RangeDays(t, from, count), k.want);
        EXPECT_EQ(OneDayDays(t, from, count), k.want);
        EXPECT_EQ(ProtocolDays(t, from, count), k.want);
        EXPECT_EQ(ScanDays(t, from, count), k.want);
    }
}

TEST(HolidayRules, TheWindowOfARule) {
    const Window offDay{D("2027-02-08"), D("2027-02-09")};
    EXPECT_EQ(HolidayWindow(HolidayRule::AsUsual, offDay), offDay);
    EXPECT_FALSE(HolidayWindow(HolidayRule::Skip, offDay));
    // Moved as a whole, its length kept.
    EXPECT_EQ(HolidayWindow(HolidayRule::NextWorkday, offDay),
              (Window{D("2027-02-14"), D("2027-02-15")}));
    const Window workday{D("2027-02-15"), D("2027-02-15")};
    EXPECT_EQ(HolidayWindow(HolidayRule::Skip, workday), workday);
    // An ordinary Saturday is no day off.
    const Window saturday{D("2027-02-20"), D("2027-02-20")};
    EXPECT_EQ(HolidayWindow(HolidayRule::NextWorkday, saturday), saturday);
    EXPECT_EQ(FirstWorkdayFrom(static_cast<int32_t>(D("2027-02-20"))),
              static_cast<int32_t>(D("2027-02-22")));
}

}  // namespace
}  // namespace quillet
