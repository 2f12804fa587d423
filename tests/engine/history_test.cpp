// Records followed through histories of scan ticks, against what the views show over the same
// days: the scan reminds each occurrence once, on the day every view shows it, whatever ticks
// came before; and a day shows the same records whatever range it is shown in.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "core/helpers.h"
#include "engine/reminder_scan.h"
#include "engine/view_protocol.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::DT;
using test::Rec;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

std::string DayText(DateValue d) {
    return FormatDateSep(d, "-");
}

struct HistoryRow {
    const char* name;
    Rec rec;
    const char* unreadableTime;  // a 时间 text as an old file may hold it, or nullptr
    const char* from;            // one tick a day at `at` from `from` to `to`
    const char* to;
    const char* at;
    std::vector<std::string> extraTicks;
    std::vector<std::string> reminded;  // the ticks that queued the record
    std::vector<std::string> shownOn;   // the days the views list it on, from `from` to `to`
};

const HistoryRow kRows[] = {
    {"lunar yearly 11月十五, one tick a day",
     {.start = "2024-12-15", .time = "10:00:00", .yearly = "农"},
     nullptr,
     "2025-12-01",
     "2026-01-10",
     "12:00:00",
     {},
     {"2026-01-03 12:00:00"},
     {"2026-01-03"}},
    {"lunar yearly 11月十五, one more tick on 12-31",
     {.start = "2024-12-15", .time = "10:00:00", .yearly = "农"},
     nullptr,
     "2025-12-01",
     "2026-01-10",
     "12:00:00",
     {"2025-12-31 13:00:00"},
     {"2026-01-03 12:00:00"},
     {"2026-01-03"}},
    {"lunar yearly 腊八",
     {.start = "2025-01-07", .time = "10:00:00", .yearly = "农"},
     nullptr,
     "2025-12-20",
     "2026-02-10",
     "12:00:00",
     {"2025-12-31 13:00:00", "2026-01-01 00:00:30"},
     {"2026-01-26 12:00:00"},
     {"2026-01-26"}},
    {"lunar monthly 十五 over the turn of the year",
     {.start = "2024-12-15", .time = "10:00:00", .monthly = "农"},
     nullptr,
     "2025-12-01",
     "2026-01-10",
     "12:00:00",
     {"2025-12-31 13:00:00"},
     {"2025-12-04 12:00:00", "2026-01-03 12:00:00"},
     {"2025-12-04", "2026-01-03"}},
    {"monthly 30th-31st",
     {.start = "2026-08-30", .end = "2026-08-31", .monthly = "√"},
     nullptr,
     "2026-09-01",
     "2026-12-31",
     "12:30:00",
     {},
     {"2026-09-30 12:30:00", "2026-10-30 12:30:00", "2026-10-31 12:30:00", "2026-11-30 12:30:00",
      "2026-12-30 12:30:00", "2026-12-31 12:30:00"},
     {"2026-09-30", "2026-10-30", "2026-10-31", "2026-11-30", "2026-12-30", "2026-12-31"}},
    {"monthly 30th-31st through February",
     {.start = "2027-01-30", .end = "2027-01-31", .monthly = "√"},
     nullptr,
     "2027-02-01",
     "2027-03-31",
     "12:30:00",
     {},
     {"2027-02-28 12:30:00", "2027-03-30 12:30:00", "2027-03-31 12:30:00"},
     {"2027-02-28", "2027-03-30", "2027-03-31"}},
    {"monthly 31st",
     {.start = "2026-01-31", .monthly = "√"},
     nullptr,
     "2026-02-01",
     "2026-05-31",
     "12:30:00",
     {},
     {"2026-02-28 12:30:00", "2026-03-31 12:30:00", "2026-04-30 12:30:00", "2026-05-31 12:30:00"},
     {"2026-02-28", "2026-03-31", "2026-04-30", "2026-05-31"}},
    {"quarterly 31st",
     {.start = "2026-01-31", .yearly = "季"},
     nullptr,
     "2026-02-01",
     "2026-10-31",
     "12:30:00",
     {},
     {"2026-04-30 12:30:00", "2026-07-31 12:30:00", "2026-10-31 12:30:00"},
     {"2026-04-30", "2026-07-31", "2026-10-31"}},
    {"yearly Feb 29",
     {.start = "2028-02-29", .yearly = "√"},
     nullptr,
     "2028-03-01",
     "2032-03-01",
     "12:30:00",
     {},
     {"2029-02-28 12:30:00", "2030-02-28 12:30:00", "2031-02-28 12:30:00", "2032-02-29 12:30:00"},
     {"2029-02-28", "2030-02-28", "2031-02-28", "2032-02-29"}},
    {"time 下午 3:05:00",
     {.start = "2026-03-02", .time = "下午 3:05:00"},
     nullptr,
     "2026-03-02",
     "2026-03-02",
     "00:00:30",
     {"2026-03-02 15:04:00", "2026-03-02 15:05:10"},
     {"2026-03-02 15:05:10"},
     {"2026-03-02"}},
    {"exact time 上午 9:00",
     {.start = "2026-03-02", .time = "上午 9:00", .exact = "√"},
     nullptr,
     "2026-03-02",
     "2026-03-02",
     "00:01:00",
     {"2026-03-02 09:00:30"},
     {"2026-03-02 09:00:30"},
     {"2026-03-02"}},
    {"time 12:00:00 PM",
     {.start = "2026-03-02", .time = "12:00:00 PM"},
     nullptr,
     "2026-03-02",
     "2026-03-02",
     "00:00:30",
     {"2026-03-02 11:59:00", "2026-03-02 12:00:10"},
     {"2026-03-02 12:00:10"},
     {"2026-03-02"}},
    {"unreadable time 25:61:00",
     {.start = "2026-03-02"},
     "25:61:00",
     "2026-03-02",
     "2026-03-03",
     "00:00:30",
     {"2026-03-02 12:00:00", "2026-03-02 23:59:00"},
     {},
     {"2026-03-02"}},
    {"unreadable exact time abc",
     {.start = "2026-03-02", .exact = "√"},
     "abc",
     "2026-03-02",
     "2026-03-02",
     "00:00:30",
     {"2026-03-02 00:01:00", "2026-03-02 12:00:00"},
     {},
     {"2026-03-02"}},
    // The catch-up roll also moves a window that lies in the future onto a day that is an
    // occurrence, which is what the views show on that day.
    {"weekly Tuesday, window a year ahead",
     {.start = "2027-07-06", .weekly = "二"},
     nullptr,
     "2026-12-01",
     "2026-12-01",
     "12:00:00",
     {},
     {"2026-12-01 12:00:00"},
     {"2026-12-01"}},
};

ScheduleTable TableOf(const HistoryRow& row) {
    ScheduleRecord r = test::Make(row.rec);
    if (row.unreadableTime) r.keepUnreadableTime(row.unreadableTime);
    ScheduleTable t;
    t.assign({r});
    return t;
}

TEST(TickHistories, EachOccurrenceIsRemindedOnceOnTheDayTheViewsShowIt) {
    for (const HistoryRow& row : kRows) {
        SCOPED_TRACE(row.name);
        std::vector<DateValue> ticks;
        for (DateValue d = D(row.from); d <= D(row.to); ++d)
            ticks.push_back(DT(DayText(d) + " " + row.at));
        for (const std::string& t : row.extraTicks) ticks.push_back(DT(t));
        std::sort(ticks.begin(), ticks.end());

        ScheduleTable t = TableOf(row);
        std::vector<std::string> reminded;
        for (DateValue tick : ticks) {
            FakeClock clock(tick);
            PendingAlerts q;
            Scan(t, clock, Lunar(), false, q, nullptr);
            if (!q.rows.empty()) reminded.push_back(FormatDateTimeSep(tick, "-"));
        }
        EXPECT_EQ(reminded, row.reminded);

        // The views, on the table as it was before the ticks: the whole range, and each day
        // on its own.
        ScheduleTable views = TableOf(row);
        const int days = static_cast<int>(D(row.to) - D(row.from)) + 1;
        std::vector<std::string> shown;
        for (const AgendaRow& a : CollectAgenda(views, D(row.from), days, Lunar(), D(row.from))) {
            shown.push_back(DayText(a.day));
            EXPECT_EQ(a.timeUnreadable, row.unreadableTime != nullptr);
            if (row.unreadableTime) {
                EXPECT_EQ(a.time, row.unreadableTime + std::string(kUnreadableTimeMark));
            }
        }
        EXPECT_EQ(shown, row.shownOn);
        for (int i = 0; i < days; ++i) {
            const DateValue day = D(row.from) + i;
            const bool listed = !CollectAgenda(views, day, 1, Lunar(), D(row.from)).empty();
            EXPECT_EQ(listed, std::count(shown.begin(), shown.end(), DayText(day)) == 1)
                << DayText(day);
        }
    }
}

// Random tables of every kind of record, month ends and lunar records around the turn of the
// year in plenty: the records a day shows on its own are those that the 31-day and the 365-day
// queries containing it show on it.
TEST(TickHistories, ADayShowsTheSameRecordsWhateverRangeItIsShownIn) {
    std::mt19937 rng(20261224);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const DateValue base = D("2023-01-01");
    const char* weekly[] = {"日", "二", "五", "15", "60"};
    int compared = 0;
    for (int table = 0; table < 6; ++table) {
        std::vector<ScheduleRecord> records;
        for (int i = 0; i < 80; ++i) {
            Rec r;
            r.subject = "r" + std::to_string(i);
            r.key = r.subject;
            // Starts crowd at the ends of months, where the short months cut windows.
            DateValue start = base + pick(5 * 365);
            if (pick(2)) {
                const CivilDate c = DecodeDate(start);
                start =
                    SafeEncodeDate(static_cast<unsigned>(c.year), static_cast<unsigned>(c.month),
                                   static_cast<unsigned>(27 + pick(5)));
            }
            DateValue end = start;
            switch (i % 11) {
                case 0:
                    r.monthly = "√";
                    break;
                case 1:
                    r.yearly = "季";
                    break;
                case 2:
                    r.yearly = "√";
                    break;
                case 3:
                    r.yearly = "农";
                    break;
                case 4:
                    r.monthly = "农";
                    break;
                case 5:
                    r.weekly = weekly[pick(5)];
                    break;
                case 6:
                    r.daily = std::to_string(2 + pick(9));
                    break;
                case 7:
                    r.daily = "√";
                    break;
                case 8:
                    r.weekly = "三";
                    r.content = "【00月第" + std::to_string(1 + pick(5)) + "个】";
                    break;
                case 9:
                    r.time = "23:59:59";
                    break;
                default:
                    break;
            }
            // Multi-day windows where the rules keep them: up to the month's end.
            if (i % 11 <= 4 || i % 11 >= 9) {
                const CivilDate c = DecodeDate(start);
                end = std::min(start + pick(3), SafeEncodeDate(static_cast<unsigned>(c.year),
                                                               static_cast<unsigned>(c.month), 31));
            }
            r.start = DayText(start);
            r.end = DayText(end);
            records.push_back(test::Make(r));
        }
        ScheduleTable t;
        t.assign(records);

        const DateValue yearFirst = base + pick(5 * 365);
        std::map<DateValue, std::set<std::string>> year;
        for (const AgendaRow& a : CollectAgenda(t, yearFirst, 365, Lunar(), base))
            year[a.day].insert(a.key);
        for (int k = 0; k < 25; ++k) {
            const DateValue day = yearFirst + pick(365);
            std::set<std::string> alone, month;
            for (const AgendaRow& a : CollectAgenda(t, day, 1, Lunar(), base)) alone.insert(a.key);
            for (const AgendaRow& a : CollectAgenda(t, day - pick(31), 31, Lunar(), base))
                if (a.day == day) month.insert(a.key);
            ++compared;
            ASSERT_EQ(alone, month) << DayText(day);
            ASSERT_EQ(alone, year[day]) << DayText(day);
        }
    }
    EXPECT_EQ(compared, 150);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// A record that two rules would read (only an older or hand-edited file holds one) is read by
// the first of them in every query and in the scan: it falls on the days of that rule alone.
TEST(TickHistories, ARecordOfTwoRulesIsReadByTheFirstEverywhere) {
    struct Case {
        const char* name;
        test::Rec mixed, first;
    };
    const Case cases[] = {
        {"季 with every 5 days",
         {.start = "2026-02-10",
          .end = "2026-02-11",
          .time = "10:00:00",
          .yearly = "季",
          .daily = "5"},
         {.start = "2026-02-10", .end = "2026-02-11", .time = "10:00:00", .yearly = "季"}},
        {"每月 with 每周 三",
         {.start = "2026-01-30",
          .end = "2026-01-31",
          .time = "10:00:00",
          .monthly = "√",
          .weekly = "三"},
         {.start = "2026-01-30", .end = "2026-01-31", .time = "10:00:00", .monthly = "√"}},
        {"农历每年 with 每天",
         {.start = "2026-02-16", .time = "10:00:00", .yearly = "农", .daily = "√"},
         {.start = "2026-02-16", .time = "10:00:00", .yearly = "农"}},
    };
    const DateValue from = D("2026-01-01");
    const int days = 730;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto shown = [&](const test::Rec& rec) {
            ScheduleTable t = test::Table({rec});
            std::set<std::string> range;
            for (const AgendaRow& a : CollectAgenda(t, from, days, Lunar(), from))
                range.insert(DayText(a.day));
            return range;
        };
        const std::set<std::string> expected = shown(c.first);
        ASSERT_GE(expected.size(), 2u);
        EXPECT_EQ(shown(c.mixed), expected);

        ScheduleTable t = test::Table({c.mixed});
        std::set<std::string> alone, reminded;
        for (int i = 0; i < days; ++i) {
            if (!CollectAgenda(t, from + i, 1, Lunar(), from).empty())
                alone.insert(DayText(from + i));
        }
        EXPECT_EQ(alone, expected);
        for (int i = 0; i < days; ++i) {
            FakeClock clock(from + i + 0.5);
            PendingAlerts q;
            Scan(t, clock, Lunar(), false, q, nullptr);
            if (!q.rows.empty()) reminded.insert(DayText(from + i));
        }
        EXPECT_EQ(reminded, expected);
    }
}

}  // namespace
}  // namespace quillet
