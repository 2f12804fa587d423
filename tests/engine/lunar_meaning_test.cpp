// What a lunar record means, over the shipped lunar list (1901 to 2100), checked against a
// definition made from the list's months day by day: a record on an ordinary month keeps to the
// ordinary month, one on a leap month's day goes to the leap month in years that have it and to
// the ordinary month in the others, a 三十 falls on the last day of a 29-day month, and a window
// keeps all its days every year, across the New Year and across a leap month. Each record gives
// the same days in the one-day query, in range queries starting anywhere and in the scan, and
// after its table was saved and read back in a year that moved it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "core/clock.h"
#include "core/helpers.h"
#include "data/table_files.h"
#include "engine/reminder_scan.h"
#include "engine/view_protocol.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;

const LunarYearList& Shipped() {
    return LunarYearList::Shipped();
}

std::string DayText(DateValue d) {
    return FormatDateSep(d, "-");
}

struct LunarMonth {
    DateValue first = 0;
    int year = 0, month = 0, length = 0;
    bool leap = false;
};

// The list's months, from its days one by one.
const std::vector<LunarMonth>& Months() {
    static const std::vector<LunarMonth> months = [] {
        std::vector<LunarMonth> out;
        for (DateValue d = Shipped().firstDay(); d <= Shipped().lastDay(); d += 1) {
            const LunarDate l = *Shipped().Lookup(d);
            if (l.day == 1) out.push_back({d, l.year, l.month, 0, l.leap});
            if (!out.empty()) out.back().length = l.day;
        }
        return out;
    }();
    return months;
}

DateValue LunarDay(int year, int month, int day, bool leap = false) {
    for (const LunarMonth& m : Months())
        if (m.year == year && m.month == month && m.leap == leap && day <= m.length)
            return m.first + day - 1;
    throw std::invalid_argument("no such lunar day");
}

// The days a record falls on by the definition. A yearly record falls in each lunar year in the
// months its leap choice names: the ordinary month (正月份), the leap month where the year has
// one and else the ordinary month (闰月（无闰月的年份在正月份）), or both; without a choice, the
// second for a leap month's day and the first for any other. A monthly record falls in every
// month. There the day, or for a 30th in a 29-day month the month's last day (提前到廿九) or
// nothing (这一年跳过); the window of span days before it.
std::set<DateValue> Defined(bool yearly, int month, int day, bool leap, int span,
                            std::optional<RecordLunarChoice> choice = std::nullopt) {
    const LeapMonthChoice leapChoice =
        choice ? choice->leap
               : (leap ? LeapMonthChoice::LeapElseOrdinary : LeapMonthChoice::OrdinaryOnly);
    const bool skipShort = choice && choice->missing == MissingDayChoice::SkipYear;
    std::set<DateValue> days;
    auto window = [&](const LunarMonth& m) {
        if (day > m.length && skipShort) return;
        const DateValue end = m.first + std::min(day, m.length) - 1;
        for (int i = 0; i <= span; ++i) days.insert(end - i);
    };
    for (const LunarMonth& m : Months()) {
        if (!yearly) {
            window(m);
            continue;
        }
        if (m.month != month) continue;
        bool yearHasLeap = false;
        for (const LunarMonth& o : Months())
            if (o.year == m.year && o.month == month && o.leap) yearHasLeap = true;
        switch (leapChoice) {
            case LeapMonthChoice::OrdinaryOnly:
                if (!m.leap) window(m);
                break;
            case LeapMonthChoice::LeapElseOrdinary:
                if (m.leap == yearHasLeap) window(m);
                break;
            case LeapMonthChoice::Both:
                window(m);
                break;
        }
    }
    return days;
}

struct MeaningCase {
    const char* name;
    bool yearly;
    DateValue start, end;
    // The lunar date the record means and its window's span.
    int month, day;
    bool leap;
    std::optional<RecordLunarChoice> choice = std::nullopt;  // the record's own choice
};

// The records LunarMeaningOverTheList runs: first with the default choices, then with their own.
std::vector<MeaningCase> Cases() {
    const DateValue eve = LunarDay(2023, 12, 30);             // 2024-02-09, 除夕
    const DateValue leapEighth = LunarDay(2025, 6, 8, true);  // 2025-08-01
    const DateValue ordinaryEighth = LunarDay(2025, 6, 8);    // 2025-07-02
    const DateValue thirtieth = LunarDay(2025, 9, 30);        // 三十 of a 30-day month
    const DateValue newYearThird = LunarDay(2026, 1, 3);      // 2026-02-19
    const DateValue beforeLeap = LunarDay(2025, 6, 26);       // in the ordinary month
    const RecordLunarChoice both{LeapMonthChoice::Both};
    const RecordLunarChoice leapElse{LeapMonthChoice::LeapElseOrdinary};
    const RecordLunarChoice ordinary{LeapMonthChoice::OrdinaryOnly};
    const RecordLunarChoice skip{LeapMonthChoice::OrdinaryOnly, MissingDayChoice::SkipYear};
    const RecordLunarChoice leapSkip{LeapMonthChoice::LeapElseOrdinary, MissingDayChoice::SkipYear};
    const RecordLunarChoice bothSkip{LeapMonthChoice::Both, MissingDayChoice::SkipYear};
    return {
        {"除夕 (十二月三十)", true, eve, eve, 12, 30, false},
        {"闰六月初八", true, leapEighth, leapEighth, 6, 8, true},
        {"六月初八 in a year with a leap sixth month", true, ordinaryEighth, ordinaryEighth, 6, 8,
         false},
        {"九月三十", true, thirtieth, thirtieth, 9, 30, false},
        {"除夕 to 初三", true, newYearThird - 3, newYearThird, 1, 3, false},
        {"六月廿六 to 闰六月初八", true, beforeLeap, leapEighth, 6, 8, true},
        // Its days of the month (18, 18) are also a leap sixth month's 十八 as kept days say it.
        {"六月十八 on a Gregorian 18th", true, LunarDay(2011, 6, 18), LunarDay(2011, 6, 18), 6, 18,
         false},
        {"monthly 三十", false, thirtieth, thirtieth, 0, 30, false},
        {"monthly 初八 stored on a leap month", false, leapEighth, leapEighth, 0, 8, false},
        // With a choice of their own.
        {"六月初八 in both months", true, ordinaryEighth, ordinaryEighth, 6, 8, false, both},
        {"闰六月初八 in both months", true, leapEighth, leapEighth, 6, 8, true, both},
        {"六月初八 chosen for the leap month", true, ordinaryEighth, ordinaryEighth, 6, 8, false,
         leapElse},
        {"闰六月初八 chosen for the ordinary month", true, leapEighth, leapEighth, 6, 8, true,
         ordinary},
        {"除夕 skipped in short years", true, eve, eve, 12, 30, false, skip},
        {"九月三十 skipped in short years", true, thirtieth, thirtieth, 9, 30, false, skip},
        {"除夕 to 初三 in both months", true, newYearThird - 3, newYearThird, 1, 3, false, both},
        {"六月廿六 to 闰六月初八 in both months", true, beforeLeap, leapEighth, 6, 8, true, both},
        {"闰六月三十 skipped in short months", true, LunarDay(2017, 6, 30, true),
         LunarDay(2017, 6, 30, true), 6, 30, true, leapSkip},
        {"六月三十 in both months, skipped in short ones", true, LunarDay(2016, 6, 30),
         LunarDay(2016, 6, 30), 6, 30, false, bothSkip},
        {"monthly 三十 skipped in short months", false, thirtieth, thirtieth, 0, 30, false, skip},
    };
}

ScheduleTable TableOf(const MeaningCase& c) {
    ScheduleTable t = test::Table({{.subject = c.name,
                                    .start = DayText(c.start),
                                    .end = DayText(c.end),
                                    .time = "10:00:00",
                                    .yearly = c.yearly ? "农" : "",
                                    .monthly = c.yearly ? "" : "农"}});
    if (c.choice) {
        RecordRules rules;
        rules.lunar = c.choice;
        t.first();
        t.setRules(rules);
    }
    return t;
}

const DateValue kFrom = D("1901-03-01");
const DateValue kTo = D("2100-01-31");

std::set<DateValue> InRange(const std::set<DateValue>& days) {
    std::set<DateValue> out;
    for (DateValue d : days)
        if (d >= kFrom && d <= kTo) out.insert(d);
    return out;
}

std::set<DateValue> Queried(ScheduleTable& t, DateValue first, int count) {
    std::set<DateValue> days;
    for (const AgendaRow& a : CollectAgenda(t, first, count, Shipped(), D("2027-01-03")))
        days.insert(a.day);
    return days;
}

// One test for each record, so that each runs on its own.
class LunarMeaningOverTheList : public ::testing::TestWithParam<size_t> {};

TEST_P(LunarMeaningOverTheList, EveryQueryAndTheScanGiveTheDefinedDays1901To2100) {
    const MeaningCase c = Cases().at(GetParam());
    SCOPED_TRACE(c.name);
    const int span = static_cast<int>(c.end - c.start);
    const std::set<DateValue> expected =
        InRange(Defined(c.yearly, c.month, c.day, c.leap, span, c.choice));
    const bool skips = c.choice && c.choice->missing == MissingDayChoice::SkipYear;
    ASSERT_GE(expected.size(), (skips ? 8u : 198u) * (c.yearly ? 1 : 12));

    // The whole range at once, and each Gregorian year on its own.
    ScheduleTable t = TableOf(c);
    EXPECT_EQ(Queried(t, kFrom, static_cast<int>(kTo - kFrom) + 1), expected);
    std::set<DateValue> yearByYear;
    for (int y = 1902; y <= 2099; ++y) {
        const DateValue first = EncodeDate(y, 1, 1);
        for (DateValue d : Queried(t, first, static_cast<int>(EncodeDate(y, 12, 31) - first) + 1))
            yearByYear.insert(d);
    }
    std::set<DateValue> middle;
    for (DateValue d : expected)
        if (d >= D("1902-01-01") && d <= D("2099-12-31")) middle.insert(d);
    EXPECT_EQ(yearByYear, middle);

    // One day at a time: each defined day, and the days just outside each window.
    for (DateValue d : expected) {
        for (DateValue day : {d - 1, d, d + 1}) {
            if (day < kFrom || day > kTo) continue;
            const bool shown = !Queried(t, day, 1).empty();
            ASSERT_EQ(shown, expected.count(day) == 1) << DayText(day);
        }
    }

    // The scan, one tick a day, reminds on exactly those days.
    ScheduleTable scanned = TableOf(c);
    std::set<DateValue> reminded;
    for (DateValue d = kFrom; d <= kTo; d += 1) {
        FakeClock clock(d + 0.5);
        PendingAlerts q;
        Scan(scanned, clock, Shipped(), false, q, nullptr);
        if (!q.rows.empty()) reminded.insert(d);
    }
    EXPECT_EQ(reminded, expected);
}

INSTANTIATE_TEST_SUITE_P(Records, LunarMeaningOverTheList,
                         ::testing::Range<size_t>(0, Cases().size()));

// The meaning outlives the roll into a year that has no leap sixth month (or a 29-day ninth
// month) and a save: read back, the record still goes to the leap month and to the 30th.
TEST(LunarMeaning, SurvivesAMoveAndTheTableFile) {
    std::string pattern = std::filesystem::temp_directory_path() / "quillet-lunar-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;
    for (const MeaningCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ScheduleTable t = TableOf(c);
        // Rolled by the scan in 2026 and 2027: no leap sixth month, and a 29-day ninth month in
        // 2027.
        for (const char* tick : {"2026-12-20 12:00:00", "2027-12-20 12:00:00"}) {
            FakeClock clock(test::DT(tick));
            PendingAlerts q;
            Scan(t, clock, Shipped(), false, q, nullptr);
        }
        const std::filesystem::path file = folder / "user.cds";
        ASSERT_TRUE(WriteTableFile(file, t));
        std::vector<ScheduleRecord> records;
        ASSERT_TRUE(LoadTableFile(file, records));
        ScheduleTable back;
        back.assign(std::move(records));
        const int span = static_cast<int>(c.end - c.start);
        std::set<DateValue> expected;
        for (DateValue d : Defined(c.yearly, c.month, c.day, c.leap, span, c.choice))
            if (d >= D("2028-01-01") && d <= D("2037-12-31")) expected.insert(d);
        EXPECT_EQ(
            Queried(back, D("2028-01-01"), static_cast<int>(D("2037-12-31") - D("2028-01-01")) + 1),
            expected);
    }
    std::filesystem::remove_all(folder);
}

// The last version kept a lunar record's meaning in the days of its window (the month, + 12 for
// a leap month, and the day). Such a file means the same; the first move keeps the meaning as
// the record's lunar choice instead.
TEST(LunarMeaning, TheLastVersionsKeptDaysMeanTheSame) {
    std::string pattern = std::filesystem::temp_directory_path() / "quillet-lunar-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;
    const std::filesystem::path file = folder / "user.cds";
    // 2026 has no leap sixth month and a 29-day twelfth month.
    const DateValue sixthEighth = LunarDay(2026, 6, 8), eve = LunarDay(2026, 12, 29);
    ScheduleTable t = test::Table({
        {.subject = "闰月生日",
         .start = DayText(sixthEighth),
         .end = DayText(sixthEighth),
         .time = "10:00:00",
         .yearly = "农"},
        {.subject = "除夕",
         .start = DayText(eve),
         .end = DayText(eve),
         .time = "10:00:00",
         .yearly = "农"},
    });
    t.moveTo(0);
    t.keepMadeDays(MadeDays{18, 8});
    t.moveTo(1);
    t.keepMadeDays(MadeDays{12, 30});
    ASSERT_TRUE(WriteTableFile(file, t));
    const std::set<DateValue> leap = Defined(true, 6, 8, true, 0);
    const std::set<DateValue> eves = Defined(true, 12, 30, false, 0);
    auto expectMeaning = [&](const char* step, DateValue from) {
        std::vector<ScheduleRecord> records;
        EXPECT_TRUE(LoadTableFile(file, records)) << step;
        ScheduleTable back;
        back.assign(std::move(records));
        std::set<DateValue> expected;
        for (const auto* days : {&leap, &eves})
            for (DateValue d : *days)
                if (d >= from && d <= from + 3652) expected.insert(d);
        EXPECT_EQ(Queried(back, from, 3653), expected) << step;
        return back;
    };
    expectMeaning("as the last version wrote it", D("2027-01-01"));

    // Rolled by the scan into 2028 (a leap fifth month, a 30-day twelfth month) and saved.
    ScheduleTable rolled = expectMeaning("again", D("2027-01-01"));
    FakeClock clock(test::DT("2028-06-01 12:00:00"));
    PendingAlerts q;
    Scan(rolled, clock, Shipped(), false, q, nullptr);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(rolled.record(i).rules().lunar) << i;
        EXPECT_EQ(rolled.record(i).madeDays(),
                  (MadeDays{DecodeDate(*rolled.record(i).date(Field::StartDate)).day,
                            DecodeDate(*rolled.record(i).date(Field::EndDate)).day}));
    }
    EXPECT_EQ(*rolled.record(0).rules().lunar,
              RecordLunarChoice{LeapMonthChoice::LeapElseOrdinary});
    EXPECT_EQ(*rolled.record(1).rules().lunar,
              (RecordLunarChoice{LeapMonthChoice::OrdinaryOnly, MissingDayChoice::LastDay, true}));
    ASSERT_TRUE(WriteTableFile(file, rolled));
    expectMeaning("kept as lunar choices", D("2028-06-01"));
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillet
