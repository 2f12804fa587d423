// The reminder scan: ordinary and exact-time records, expiry of one-off records, the states
// that are never reminded, the pause-all switch, and no lost reminder when the computer was
// off for a while.
#include "engine/reminder_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

#include "calendar/lunar.h"
#include "core/helpers.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::DT;
using test::Rec;
using test::Table;
using test::Text;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

size_t Due(ScheduleTable& t, const char* moment, PendingAlerts* out = nullptr) {
    PendingAlerts local;
    PendingAlerts& q = out ? *out : local;
    const size_t before = q.size();
    DueScan(t, DT(moment), q);
    return q.size() - before;
}

TEST(DueScan, OrdinaryOneOffRecord) {
    ScheduleTable t = Table({{.subject = "开会", .start = "2010-03-01", .time = "09:00:00"}});
    EXPECT_EQ(Due(t, "2010-03-01 08:59:00"), 0u);
    PendingAlerts q;
    q.append("旧的", "k", "0");
    const DueScanResult r = DueScan(t, DT("2010-03-01 09:00:10"), q);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q.rows[1], (PendingAlert{"开会", t.record(0).text(Field::Key), "0"}));
    EXPECT_EQ(r.reminderTimeText, "提醒时间: 2010-03-01 09:00:10");
    EXPECT_EQ(Text(t, 0, Field::RemindedAt), "2010-03-01 09:00:10");
    EXPECT_EQ(Due(t, "2010-03-01 09:00:20"), 0u);
    EXPECT_EQ(Due(t, "2010-03-01 23:59:59"), 0u);

    // Started late in the day: due at the first tick.
    ScheduleTable late = Table({{.subject = "晚", .start = "2010-03-01", .time = "09:00:00"}});
    EXPECT_EQ(Due(late, "2010-03-01 15:00:00"), 1u);

    // The computer was off from before the moment of a record's last day until the next
    // morning: the first scan expires the record and still reminds it, as it is within a day
    // of its moment; a day later it is expired without a reminder.
    ScheduleTable off = Table({{.subject = "晚", .start = "2010-03-01", .time = "22:00:00"}});
    EXPECT_EQ(Due(off, "2010-03-02 08:00:00"), 1u);
    EXPECT_EQ(Text(off, 0, Field::Active), "▉");
    EXPECT_EQ(Due(off, "2010-03-02 08:10:00"), 0u);
    ScheduleTable gone = Table({{.subject = "晚", .start = "2010-03-01", .time = "22:00:00"}});
    EXPECT_EQ(Due(gone, "2010-03-02 22:00:01"), 0u);
    EXPECT_EQ(Text(gone, 0, Field::Active), "▉");
}

TEST(DueScan, OneOffOverThreeDaysThenExpired) {
    ScheduleTable t =
        Table({{.subject = "展", .start = "2010-03-01", .end = "2010-03-03", .time = "09:00:00"}});
    std::map<std::string, int> perDay;
    for (DateValue m = DT("2010-03-01 00:00:07"); m < D("2010-03-06"); m += 10 * kOneMinute) {
        PendingAlerts q;
        DueScan(t, m, q);
        perDay[FormatDateSep(m, "-")] += static_cast<int>(q.size());
    }
    EXPECT_EQ(perDay, (std::map<std::string, int>{{"2010-03-01", 1},
                                                  {"2010-03-02", 1},
                                                  {"2010-03-03", 1},
                                                  {"2010-03-04", 0},
                                                  {"2010-03-05", 0}}));
    EXPECT_EQ(Text(t, 0, Field::Active), "▉");

    // The user moves the end date to today: active again at the next scan, and due.
    t.moveTo(0);
    t.setText(Field::EndDate, "2010-03-06");
    PendingAlerts q;
    const DueScanResult r = DueScan(t, DT("2010-03-06 10:00:00"), q);
    EXPECT_EQ(r.reactivated, 1u);
    EXPECT_EQ(Text(t, 0, Field::Active), "√");
    EXPECT_EQ(q.size(), 1u);
}

TEST(DueScan, ExpiryFollowsTheDayAfterTheEnd) {
    ScheduleTable t = Table({{.subject = "a", .start = "2010-03-01", .end = "2010-03-03"}});
    Due(t, "2010-03-03 23:59:59");
    EXPECT_EQ(Text(t, 0, Field::Active), "√");
    Due(t, "2010-03-04 00:00:01");
    EXPECT_EQ(Text(t, 0, Field::Active), "▉");
    // Periodic records never expire.
    ScheduleTable w = Table({{.subject = "w", .start = "2010-03-01", .weekly = "一"}});
    Due(w, "2010-04-01 10:00:00");
    EXPECT_EQ(Text(w, 0, Field::Active), "√");
}

TEST(DueScan, ExactTimeRecords) {
    struct {
        const char* time;
        const char* moment;
        bool due;
    } cases[] = {
        {"08:00:00", "2010-03-01 07:59:59", false}, {"08:00:00", "2010-03-01 08:00:00", true},
        {"08:00:00", "2010-03-01 08:01:20", true},  {"08:00:00", "2010-03-01 08:01:21", false},
        {"08:59:30", "2010-03-01 08:59:59", true},  {"08:59:30", "2010-03-01 09:00:05", false},
        {"08:00:00", "2010-02-28 08:00:30", false},  // before the window
        {"08:00:00", "2010-03-03 08:00:30", false},  // after it
        {"", "2010-03-01 00:01:00", true},           // an empty time reads as midnight
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.time) + " at " + c.moment);
        ScheduleTable t =
            Table({{.start = "2010-03-01", .end = "2010-03-02", .time = c.time, .exact = "√"}});
        EXPECT_EQ(Due(t, c.moment), c.due ? 1u : 0u);
    }
    // Ticks 60 s apart: the one inside the span fires, the next does nothing.
    ScheduleTable t =
        Table({{.start = "2010-03-01", .end = "2010-03-02", .time = "08:00:00", .exact = "√"}});
    EXPECT_EQ(Due(t, "2010-03-01 07:59:40"), 0u);
    EXPECT_EQ(Due(t, "2010-03-01 08:00:40"), 1u);
    EXPECT_EQ(Due(t, "2010-03-01 08:01:10"), 0u);
}

TEST(DueScan, OnlyActiveRecordsAreQueued) {
    for (const char* state : {"", "||", "▉", "x"}) {
        SCOPED_TRACE(state);
        ScheduleTable t =
            Table({{.active = state, .start = "2010-03-01", .end = "2010-03-05", .monthly = "√"},
                   {.active = state,
                    .start = "2010-03-01",
                    .end = "2010-03-05",
                    .exact = "√",
                    .monthly = "√"}});
        EXPECT_EQ(Due(t, "2010-03-01 12:00:30"), 0u);
        EXPECT_EQ(Text(t, 0, Field::RemindedAt), "");
    }
}

TEST(DueScan, ARecordWithoutStartDateDoesNotSilenceTheOthers) {
    for (size_t current : {0u, 1u}) {
        ScheduleTable t = Table({{.subject = "空", .start = ""}, {.start = "2010-03-01"}});
        t.moveTo(current);
        PendingAlerts q;
        EXPECT_EQ(Due(t, "2010-03-01 12:30:00", &q), 1u) << current;
        EXPECT_EQ(q.subjects().size(), 1u);
        EXPECT_NE(q.subjects()[0], "空");
        EXPECT_EQ(t.recNo(), current);
    }
}

TEST(ClockNumber, Texts) {
    EXPECT_EQ(ClockNumber("08:00:00"), 80000);
    EXPECT_EQ(ClockNumber("9:30:00"), 93000);
    EXPECT_EQ(ClockNumber(NormalizeClockText("下午 3:05:00")), 150500);
    EXPECT_EQ(ClockNumber(""), 0);
    EXPECT_THROW(ClockNumber("ab:cd:ef"), ConversionError);
    EXPECT_THROW(NormalizeClockText("下午 x:05:00"), ConversionError);
}

TEST(Scan, PauseAllDoesNothingAndRollsNothing) {
    ScheduleTable t =
        Table({{.start = "2010-03-01", .daily = "√"}, {.subject = "过", .start = "2010-02-01"}});
    const auto before = t.records();
    FakeClock clock(DT("2010-03-05 12:30:00"));
    PendingAlerts q;
    q.append("早", "k");
    int writes = 0;
    const ScanResult r = Scan(t, clock, Lunar(), true, q, [&](ScheduleTable&) {
        ++writes;
        return std::optional<std::string>();
    });
    EXPECT_TRUE(r.paused);
    EXPECT_EQ(writes, 0);
    EXPECT_EQ(t.records(), before);
    EXPECT_EQ(q.size(), 1u);  // what was queued before still reaches the window
}

TEST(Scan, RollsThenFindsDueAndKeepsGoingWhenTheWriteFails) {
    ScheduleTable t = Table({{.subject = "日",
                              .start = "2010-03-01",
                              .time = "08:00:00",
                              .daily = "√",
                              .reminded = "2010-03-01 08:00:05"}});
    FakeClock clock(DT("2010-03-02 08:10:00"));
    PendingAlerts q;
    const ScanResult r = Scan(t, clock, Lunar(), false, q,
                              [](ScheduleTable&) { return std::optional<std::string>("只读"); });
    ASSERT_TRUE(r.roll);
    EXPECT_EQ(r.roll->saveError, "只读");
    EXPECT_EQ(r.due.queued, 1u);
    EXPECT_EQ(Text(t, 0, Field::RemindedAt), "2010-03-02 08:10:00");
    EXPECT_EQ(ScanIntervalMs(5), 10000);
    EXPECT_EQ(ScanIntervalMs(30), 30000);
    EXPECT_EQ(ScanIntervalMs(90), 60000);
}

// The computer was off from a weekly record's occurrence until the same weekday a week later:
// the first scan on that day, after the record's time, reminds it.
TEST(Scan, CatchUpAfterTheComputerWasOff) {
    ScheduleTable t = Table({
        {.subject = "周三",
         .start = "2010-03-03",
         .time = "09:00:00",
         .weekly = "三",
         .reminded = "2010-03-03 09:00:05"},
        {.subject = "每2天",
         .start = "2010-03-04",
         .time = "09:00:00",
         .daily = "2",
         .reminded = "2010-03-04 09:00:05"},
        {.subject = "每天",
         .start = "2010-02-10",
         .time = "09:00:00",
         .daily = "√",
         .reminded = "2010-02-10 09:00:05"},
        {.subject = "第2个周三",
         .content = "【00月第2个】",
         .start = "2010-02-10",
         .time = "09:00:00",
         .weekly = "三",
         .reminded = "2010-02-10 09:00:05"},
    });
    FakeClock clock(DT("2010-03-10 09:30:00"));  // the next Wednesday, 03-10
    PendingAlerts q;
    Scan(t, clock, Lunar(), false, q, nullptr);
    std::vector<std::string> subjects = q.subjects();
    std::sort(subjects.begin(), subjects.end());
    std::vector<std::string> expected{"周三", "每2天", "每天", "第2个周三"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(subjects, expected);
}

// The program ran on the occurrence day before the record's time and was off over it: the
// first scan the next morning, within a day of the moment, still reminds it, once.
TEST(Scan, NextMorningCatchUpAfterTheRollWouldMovePast) {
    ScheduleTable t = Table({
        {.subject = "周一", .start = "2010-03-08", .time = "09:00:00", .weekly = "一"},
        {.subject = "每天", .start = "2010-03-08", .time = "09:00:00", .daily = "√"},
        {.subject = "每3天", .start = "2010-03-08", .time = "09:00:00", .daily = "3"},
        {.subject = "每月", .start = "2010-03-08", .time = "09:00:00", .monthly = "√"},
    });
    FakeClock clock(DT("2010-03-08 08:00:00"));
    PendingAlerts q;
    Scan(t, clock, Lunar(), false, q, nullptr);
    EXPECT_EQ(q.size(), 0u);
    clock.set(DT("2010-03-09 08:00:00"));  // off from Monday 08:00 until Tuesday 08:00
    Scan(t, clock, Lunar(), false, q, nullptr);
    std::vector<std::string> subjects = q.subjects();
    std::sort(subjects.begin(), subjects.end());
    std::vector<std::string> expected{"周一", "每天", "每3天", "每月"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(subjects, expected);
    q.clear();
    clock.set(DT("2010-03-09 08:00:20"));
    Scan(t, clock, Lunar(), false, q, nullptr);
    EXPECT_EQ(q.size(), 0u);
    clock.set(DT("2010-03-09 09:00:10"));  // the daily record's own Tuesday reminder
    Scan(t, clock, Lunar(), false, q, nullptr);
    EXPECT_EQ(q.subjects(), std::vector<std::string>{"每天"});
    // Beyond a day after the moment nothing is owed any more.
    ScheduleTable late =
        Table({{.subject = "周一", .start = "2010-03-08", .time = "09:00:00", .weekly = "一"}});
    PendingAlerts none;
    clock.set(DT("2010-03-08 08:00:00"));
    Scan(late, clock, Lunar(), false, none, nullptr);
    clock.set(DT("2010-03-09 09:30:00"));
    Scan(late, clock, Lunar(), false, none, nullptr);
    EXPECT_EQ(none.size(), 0u);
}

// The computer was off over an occurrence and the program starts again within a day of it:
// start-up rolls the table with the clock's moment before the first scan tick. That roll must
// not move a record past the reminder it still owes; the first scan gives it, the next roll
// moves the record on. Beyond a day nothing is owed and the start-up roll moves it at once.
TEST(Scan, TheStartUpRollKeepsAnOwedReminder) {
    auto table = [] {
        return Table({
            {.subject = "周一", .start = "2010-03-08", .time = "09:00:00", .weekly = "一"},
            {.subject = "每天", .start = "2010-03-08", .time = "09:00:00", .daily = "√"},
            {.subject = "每月", .start = "2010-03-08", .time = "09:00:00", .monthly = "√"},
            {.subject = "已提醒",
             .start = "2010-03-08",
             .time = "07:00:00",
             .weekly = "一",
             .reminded = "2010-03-08 07:00:05"},
        });
    };
    ScheduleTable t = table();
    FakeClock clock(DT("2010-03-09 08:00:00") + 0.25 * kOneSecond);  // start-up, Tuesday
    cyc(t, clock.now(), Lunar(), nullptr);
    EXPECT_EQ(Text(t, 0, Field::StartDate), "2010-03-08");
    EXPECT_EQ(Text(t, 3, Field::StartDate), "2010-03-15");  // nothing owed: moved on
    PendingAlerts q;
    clock.set(DT("2010-03-09 08:00:10"));  // the first scan tick
    Scan(t, clock, Lunar(), false, q, nullptr);
    std::vector<std::string> subjects = q.subjects();
    std::sort(subjects.begin(), subjects.end());
    std::vector<std::string> expected{"周一", "每天", "每月"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(subjects, expected);
    EXPECT_EQ(Text(t, 0, Field::StartDate), "2010-03-15");
    EXPECT_EQ(Text(t, 1, Field::StartDate), "2010-03-09");
    q.clear();
    clock.set(DT("2010-03-09 08:00:20"));
    Scan(t, clock, Lunar(), false, q, nullptr);
    EXPECT_EQ(q.size(), 0u);

    // Started more than a day after the moment: moved on by the start-up roll, nothing queued.
    ScheduleTable late = table();
    clock.set(DT("2010-03-09 09:00:01"));
    cyc(late, clock.now(), Lunar(), nullptr);
    EXPECT_EQ(Text(late, 0, Field::StartDate), "2010-03-15");
    clock.set(DT("2010-03-09 09:00:10"));
    Scan(late, clock, Lunar(), false, q, nullptr);
    EXPECT_EQ(q.subjects(), std::vector<std::string>{"每天"});
}

// Ticks as a running program makes them, with random stretches when the computer is off: on
// every occurrence day on which a tick comes at or after the record's time, the record is
// reminded at the first such tick, and never twice on a day.
TEST(Scan, NoOccurrenceIsMissedWhenATickComesOnItsDay) {
    struct Kind {
        Rec rec;
        std::function<bool(DateValue)> occurs;
    };
    const DateValue from = D("2010-03-01");
    const std::string lunarDay = GbSlice(GregorianToLunar(Lunar(), from), 10, 4);
    const Kind kinds[] = {
        {{.subject = "daily", .start = "2010-03-01", .daily = "√"}, [](DateValue) { return true; }},
        {{.subject = "every2", .start = "2010-03-01", .daily = "2"},
         [from](DateValue d) { return static_cast<int>(d - from) % 2 == 0; }},
        {{.subject = "every7", .start = "2010-03-03", .daily = "7"},
         [from](DateValue d) { return static_cast<int>(d - from - 2) % 7 == 0; }},
        {{.subject = "wed", .start = "2010-03-03", .weekly = "三"},
         [](DateValue d) { return DayOfWeek(d) == 4; }},
        {{.subject = "weekdays", .start = "2010-03-01", .weekly = "15"},
         [](DateValue d) { return DayOfWeek(d) >= 2 && DayOfWeek(d) <= 6; }},
        {{.subject = "weekend", .start = "2010-03-06", .weekly = "60"},
         [](DateValue d) { return DayOfWeek(d) == 1 || DayOfWeek(d) == 7; }},
        {{.subject = "monthly", .start = "2010-03-10", .monthly = "√"},
         [](DateValue d) { return DecodeDate(d).day == 10; }},
        {{.subject = "quarterly", .start = "2010-01-20", .yearly = "季"},
         [](DateValue d) { return DecodeDate(d).day == 20 && DecodeDate(d).month % 3 == 1; }},
        {{.subject = "yearly", .start = "2010-03-15", .yearly = "√"},
         [](DateValue d) { return DecodeDate(d).day == 15 && DecodeDate(d).month == 3; }},
        {{.subject = "2nd tue", .content = "【00月第2个】", .start = "2010-03-09", .weekly = "二"},
         [](DateValue d) {
             return DayOfWeek(d) == 3 && DecodeDate(d).day >= 8 && DecodeDate(d).day <= 14;
         }},
        {{.subject = "lunar", .start = "2010-03-01", .monthly = "农"},
         [lunarDay](DateValue d) {
             return GbSlice(GregorianToLunar(Lunar(), d), 10, 4) == lunarDay;
         }},
    };
    ScheduleTable t;
    {
        std::vector<ScheduleRecord> records;
        for (const Kind& k : kinds) {
            Rec r = k.rec;
            r.time = "09:00:00";
            records.push_back(test::Make(r));
        }
        t.assign(std::move(records));
    }
    std::map<std::string, size_t> kindOf;
    for (size_t i = 0; i < t.recordCount(); ++i) kindOf[t.record(i).text(Field::Key)] = i;

    std::mt19937 rng(5);
    FakeClock clock;
    PendingAlerts q;
    int offDays = 0, checkedOccurrences = 0;
    // Each reminder belongs to the occurrence whose day of reminding holds it: the day at
    // 09:00 up to the next day at 09:00. No occurrence may be reminded twice.
    std::vector<std::map<DateValue, DateValue>> remindedOccurrence(std::size(kinds));
    const DateValue nine = EncodeTime(9, 0, 0);
    for (int dayIndex = 0; dayIndex < 420; ++dayIndex) {
        const DateValue day = from + dayIndex;
        if (offDays > 0) {
            --offDays;
            continue;
        }
        if (rng() % 12 == 0) {
            offDays = 1 + static_cast<int>(rng() % 20);  // away for up to three weeks
            continue;
        }
        const int onHour = static_cast<int>(rng() % 20);
        const int offHour = onHour + 1 + static_cast<int>(rng() % (24 - onHour));
        std::vector<DateValue> firstAfterTime(std::size(kinds), -1);
        for (int minute = onHour * 60; minute < offHour * 60; minute += 15) {
            const DateValue m = day + (minute * 60 + static_cast<int>(rng() % 60)) * kOneSecond;
            clock.set(m);
            Scan(t, clock, Lunar(), false, q, nullptr);
            for (size_t k = 0; k < std::size(kinds); ++k) {
                if (firstAfterTime[k] < 0 && m >= day + nine) firstAfterTime[k] = m;
            }
            for (const PendingAlert& row : q.rows) {
                const size_t k = kindOf.at(row.key);
                const DateValue occurrence = m >= day + nine ? day : day - 1;
                SCOPED_TRACE(std::string(kinds[k].rec.subject) + " at " +
                             FormatDateTimeSep(m, "-"));
                EXPECT_TRUE(kinds[k].occurs(occurrence));
                EXPECT_TRUE(remindedOccurrence[k].emplace(occurrence, m).second);
            }
            q.clear();
        }
        for (size_t k = 0; k < std::size(kinds); ++k) {
            SCOPED_TRACE(std::string(kinds[k].rec.subject) + " on " + FormatDateSep(day, "-"));
            if (kinds[k].occurs(day) && firstAfterTime[k] >= 0) {
                ++checkedOccurrences;
                const auto it = remindedOccurrence[k].find(day);
                ASSERT_NE(it, remindedOccurrence[k].end());
                EXPECT_EQ(it->second, firstAfterTime[k]);
            }
        }
    }
    EXPECT_GT(checkedOccurrences, 300);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

OccurrenceChange Skip(const char* day) {
    return {D(day), true, {}, {}, {}, {}};
}
OccurrenceChange Move(const char* day, std::optional<const char*> to, const char* time,
                      std::optional<std::string> subject = {}) {
    OccurrenceChange c{D(day), false, {}, {}, std::move(subject), {}};
    if (to) c.newDay = D(*to);
    if (*time) c.newTime = TimeOf(DT(std::string("2000-01-01 ") + time));
    return c;
}

// A weekly Monday 09:00 record with exceptions, scanned every ten minutes (with its rolls) for
// a month, the computer off for a while in some cases: each occurrence reminded at its own
// moment, once, with its own subject; the skipped, moved and ended ones not at all. The same
// for an exact-time record, which has no reminders to catch up after the computer was off.
TEST(Scan, ExceptionsOfARecurringRecord) {
    struct Case {
        const char* name;
        OccurrenceExceptions ex;
        std::vector<std::string> reminders;  // "MM-DD hh:mm subject"
        std::pair<const char*, const char*> off{"", ""};
        std::optional<std::vector<std::string>> exactReminders{};  // when they differ
    };
    const std::vector<Case> cases = {
        {"none",
         {},
         {"01-04 09:00 周会", "01-11 09:00 周会", "01-18 09:00 周会", "01-25 09:00 周会"}},
        {"the first skipped, one at another time",
         {{Skip("2027-01-04"), Move("2027-01-18", {}, "11:00:00")}, {}},
         {"01-11 09:00 周会", "01-18 11:00 周会", "01-25 09:00 周会"}},
        {"moved later in its week with a subject of its own",
         {{Move("2027-01-11", "2027-01-13", "14:00:00", "改到周三")}, {}},
         {"01-04 09:00 周会", "01-13 14:00 改到周三", "01-18 09:00 周会", "01-25 09:00 周会"}},
        {"moved onto a day that has an occurrence already, before and after it",
         {{Move("2027-01-11", "2027-01-18", "08:00:00"), Move("2027-01-04", "2027-01-25", "")}, {}},
         {"01-18 08:00 周会", "01-18 09:00 周会", "01-25 09:00 周会"}},
        {"ended before the next occurrence, its last one moved on",
         {{Move("2027-01-11", "2027-01-12", "")}, D("2027-01-13")},
         {"01-04 09:00 周会", "01-12 09:00 周会"}},
        {"an end on the first day", {{}, D("2027-01-04")}, {"01-04 09:00 周会"}},
        {"a moved one on days the roll moves past while the computer is off",
         {{Move("2027-01-11", "2027-01-12", "15:00:00")}, {}},
         {"01-04 09:00 周会", "01-13 08:00 周会", "01-18 09:00 周会", "01-25 09:00 周会"},
         {"2027-01-10 00:00:00", "2027-01-13 08:00:00"},
         std::vector<std::string>{"01-04 09:00 周会", "01-18 09:00 周会", "01-25 09:00 周会"}},
    };
    for (const bool exact : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (exact ? " (exact time)" : ""));
            ScheduleTable t = Table({{.subject = "周会",
                                      .start = "2027-01-04",
                                      .time = "09:00:00",
                                      .exact = exact ? "√" : "",
                                      .weekly = "一"}});
            RecordRules rules;
            rules.exceptions = c.ex;
            t.first();
            t.setRules(rules);
            FakeClock clock;
            ScanClock scanClock;
            PendingAlerts q;
            std::vector<std::string> got;
            const DateValue offFrom = *c.off.first ? DT(c.off.first) : 0;
            const DateValue offTo = *c.off.first ? DT(c.off.second) : 0;
            for (DateValue m = DT("2027-01-02 00:00:07"); m < D("2027-01-31");
                 m += 10 * kOneMinute) {
                if (m >= offFrom && m < offTo) continue;
                clock.set(m);
                Scan(t, clock, Lunar(), false, q, nullptr, scanClock);
                for (const PendingAlert& row : q.rows)
                    got.push_back(FormatDateTimeSep(m, "-").substr(5, 11) + " " + row.subject);
                q.clear();
            }
            EXPECT_EQ(got, exact && c.exactReminders ? *c.exactReminders : c.reminders);
        }
}

}  // namespace
}  // namespace quillet
