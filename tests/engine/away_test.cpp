// Reminders across the program's end, a sleep and a clock change: the snooze memory file, the
// catch-up after an off-stretch longer than a record's period, one alert per record per tick,
// clock changes (daylight saving in two zones, manual jumps) and the list of what was missed
// while away.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "core/helpers.h"
#include "engine/alert_memory.h"
#include "engine/clock_jump.h"
#include "engine/missed_while_away.h"
#include "engine/reminder_scan.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test::D;
using test::DT;
using test::Rec;
using test::Table;
using test::Text;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

struct TempFolder {
    fs::path path;
    TempFolder() {
        char name[] = "/tmp/quillet-away-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(AlertMemory, RoundTripAndEveryDamageKeptAside) {
    AlertMemory m;
    m.lastScan = DT("2026-12-24 09:00:10");
    m.snoozes = {{DT("2026-12-24 09:10:00"), "带\t制表符\\和\n换行", "开会　－－(123)"},
                 {DT("2026-12-25 00:00:00"), "时间到了!!", std::string(kCountdownKey)}};
    EXPECT_EQ(ParseAlertMemory(FormatAlertMemory(m)), m);
    EXPECT_EQ(ParseAlertMemory(""), AlertMemory{});

    TempFolder dir;
    const fs::path file = dir.path / std::string(kAlertMemoryFile);
    ASSERT_TRUE(SaveAlertMemory(file, m));
    AlertMemoryLoad back = LoadAlertMemory(file, DT("2026-12-24 10:00:00"));
    EXPECT_FALSE(back.damaged);
    EXPECT_EQ(back.memory, m);
    EXPECT_FALSE(LoadAlertMemory(dir.path / "none.txt", 0).damaged);

    const std::string good = FormatAlertMemory(m);
    const std::string damages[] = {
        "garbage\n",
        good.substr(0, good.size() - 1),                  // cut in its last line
        good + "snooze\t2026-13-01 00:00:00\tk\ts\n",     // no such date
        good + "snooze\t2026-12-24 09:10\tk\ts\n",        // not the written form
        good + "snooze\t2026-12-24 09:10:00\tk\n",        // a field short
        good + "snooze\t2026-12-24 09:10:00\tk\\x\ts\n",  // no such escape
        good + "later\t1\n",
        std::string("\xff\xfe", 2),
    };
    for (const std::string& text : damages) {
        SCOPED_TRACE(text);
        { std::ofstream(file, std::ios::binary) << text; }
        const AlertMemoryLoad load = LoadAlertMemory(file, DT("2026-12-24 10:00:00"));
        EXPECT_TRUE(load.damaged);
        EXPECT_EQ(load.memory, AlertMemory{});
        EXPECT_FALSE(fs::exists(file));
        ASSERT_TRUE(fs::exists(load.keptAside));
        EXPECT_EQ(load.keptAside.filename().string(), "vqalerts.txt.damaged-20261224-100000");
        EXPECT_NE(load.message.find("已改名保留为"), std::string::npos);
        fs::remove(load.keptAside);
    }
}

TEST(AlertMemory, RearmedOnceAtStartAndDeletedRecordsDroppedQuietly) {
    ScheduleTable t =
        Table({{.subject = "甲", .start = "2026-12-24"}, {.subject = "乙", .start = "2026-12-24"}});
    const std::string a = t.record(0).text(Field::Key), b = t.record(1).text(Field::Key);
    SnoozeList running;
    running.append("甲", a, "2026-12-24 09:10:00");
    running.append("甲", a, "2026-12-24 09:10:00");  // ticked twice: one snooze
    running.append("乙", b, "2026-12-24 08:00:00");
    running.rows.back().cameBack = true;  // put back by the re-arm: done
    running.append("乙", b, "2026-12-24 11:00:00");
    AlertMemory m;
    m.snoozes = SnoozesToCome(running);
    ASSERT_EQ(m.snoozes.size(), 2u);
    m.snoozes.push_back({DT("2026-12-24 09:20:00"), "甲", a});
    m.snoozes.push_back({DT("2026-12-24 09:30:00"), "丙", "删掉的　－－(9)"});
    m.snoozes.push_back({DT("2026-12-24 09:40:00"), "倒计时", std::string(kCountdownKey)});

    // Started at 10:00: 甲's two passed snoozes come back as one, 乙's is still to come, the
    // deleted record's is gone, the countdown's comes back.
    SnoozeList snoozed;
    PendingAlerts pending;
    EXPECT_EQ(RearmSnoozes(m, t, DT("2026-12-24 10:00:00"), snoozed, pending), 2u);
    EXPECT_EQ(pending.rows, (std::vector<PendingAlert>{
                                {"甲", a, "0"}, {"倒计时", std::string(kCountdownKey), "0"}}));
    EXPECT_EQ(snoozed.rows, (std::vector<SnoozedAlert>{{"乙", b, "2026-12-24 11:00:00"}}));
}

// The catch-up looks back over the missed stretch, at most 24 hours: a weekly record whose
// window is weeks old is reminded at the first scan for yesterday evening's occurrence, both
// when the start-up roll came first and when it did not; and a daily record ticked exactly 24
// hours after a missed moment gives one alert, not two.
TEST(Scan, CatchUpAfterLongOffStretchesAndOneAlertPerTick) {
    auto table = [] {
        return Table(
            {{.subject = "周一晚", .start = "2010-02-22", .time = "22:00:00", .weekly = "一"},
             {.subject = "每三天", .start = "2010-02-21", .time = "21:00:00", .daily = "3"},
             {.subject = "每月", .start = "2010-01-08", .time = "23:00:00", .monthly = "√"}});
    };
    for (bool startupRoll : {true, false}) {
        SCOPED_TRACE(startupRoll);
        ScheduleTable t = table();
        FakeClock clock(DT("2010-03-09 08:00:00"));  // Tuesday; the 8th was a Monday
        if (startupRoll) cyc(t, clock.now(), Lunar(), nullptr);
        PendingAlerts q;
        Scan(t, clock, Lunar(), false, q, nullptr);
        std::vector<std::string> got = q.subjects();
        std::sort(got.begin(), got.end());
        std::vector<std::string> want{"周一晚", "每三天", "每月"};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        q.clear();
        for (int i = 1; i < 200; ++i) {
            clock.set(DT("2010-03-09 08:00:00") + i * 10 * kOneSecond);
            Scan(t, clock, Lunar(), false, q, nullptr);
        }
        EXPECT_EQ(q.size(), 0u);
        EXPECT_EQ(Text(t, 0, Field::StartDate), "2010-03-15");
    }
    // Twelve hours back only: the record was not stale, nothing changes in what is due.
    ScheduleTable daily =
        Table({{.subject = "每天", .start = "2010-03-08", .time = "09:00:00", .daily = "√"}});
    FakeClock clock(DT("2010-03-09 09:00:00"));
    PendingAlerts q;
    Scan(daily, clock, Lunar(), false, q, nullptr);
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(Text(daily, 0, Field::StartDate), "2010-03-09");
    EXPECT_EQ(Text(daily, 0, Field::RemindedAt), "2010-03-09 09:00:00");
    clock.set(DT("2010-03-09 09:00:10"));
    Scan(daily, clock, Lunar(), false, q, nullptr);
    EXPECT_EQ(q.size(), 1u);
}

TEST(ClockJumpWatch, SleepsAndClockChangesButNotTimePassing) {
    FakeClock clock(DT("2026-12-24 09:00:00"));
    ClockJumpWatch watch;
    EXPECT_FALSE(watch.jumped(clock.now(), clock.steadyMs()));
    for (int i = 0; i < 5; ++i) {
        clock.advanceMs(1000 + 1500 * (i % 2));  // a late timer is no jump
        EXPECT_FALSE(watch.jumped(clock.now(), clock.steadyMs()));
    }
    clock.set(clock.now() + 120 * kOneMinute);  // slept two hours: the steady clock stood still
    EXPECT_TRUE(watch.jumped(clock.now(), clock.steadyMs()));
    clock.advanceMs(1000);
    EXPECT_FALSE(watch.jumped(clock.now(), clock.steadyMs()));
    clock.set(clock.now() - 10 * kOneMinute);  // set back
    EXPECT_TRUE(watch.jumped(clock.now(), clock.steadyMs()));
}

// A local clock in a named zone, driven by UTC seconds, as the system's would be.
class ZoneClock {
  public:
    explicit ZoneClock(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneClock() {
        if (saved_.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", saved_.c_str(), 1);
        ::tzset();
    }
    static DateValue Local(time_t utc) {
        tm t{};
        ::localtime_r(&utc, &t);
        return EncodeDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) +
               EncodeTime(t.tm_hour, t.tm_min, t.tm_sec);
    }
    static time_t Utc(int y, int mo, int d, int h, int mi) {
        tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        return ::timegm(&t);
    }

  private:
    std::string saved_;
};

// Ticks every 10 s of real (UTC) time across both daylight-saving changes of a zone, plus
// manual jumps forward and back of up to a day: each daily occurrence up to the latest local
// time reached is reminded exactly once — the hour that repeats in autumn does not repeat a
// reminder, the hour skipped in spring does not lose one.
TEST(Scan, ClockChangesNeverRemindTwiceNorSkip) {
    struct Zone {
        const char* name;
        time_t springFrom, autumnFrom;
    };
    const Zone zones[] = {
        {"Europe/Berlin", ZoneClock::Utc(2026, 3, 28, 12, 0), ZoneClock::Utc(2026, 10, 24, 12, 0)},
        {"America/New_York", ZoneClock::Utc(2026, 3, 7, 12, 0),
         ZoneClock::Utc(2026, 10, 31, 12, 0)},
    };
    const char* times[] = {"01:30:00", "02:00:00", "02:30:00", "02:59:50", "03:00:00",
                           "03:30:00", "09:00:00", "23:59:55", "00:00:00"};
    for (const Zone& zone : zones) {
        ZoneClock zc(zone.name);
        for (time_t from : {zone.springFrom, zone.autumnFrom}) {
            for (bool jumps : {false, true}) {
                SCOPED_TRACE(std::string(zone.name) + " " +
                             FormatDateSep(ZoneClock::Local(from), "-") +
                             (jumps ? " with jumps" : ""));
                std::vector<ScheduleRecord> records;
                const DateValue firstDay = DateOf(ZoneClock::Local(from));
                for (const char* time : times) {
                    records.push_back(
                        test::Make({.subject = time,
                                    .start = FormatDateSep(firstDay, "-"),
                                    .time = time,
                                    .daily = "√",
                                    .reminded = FormatDateSep(firstDay, "-") + " 23:59:59"}));
                }
                ScheduleTable t;
                t.assign(std::move(records));
                std::mt19937 rng(11);
                FakeClock clock;
                ScanClock scanClock;
                PendingAlerts q;
                std::map<std::string, int> alerts;
                DateValue latest = 0;
                time_t jumpBy = 0;  // the manual offset of the wall clock
                for (time_t utc = from; utc < from + 4 * 86400; utc += 10) {
                    if (jumps && rng() % 4000 == 0) {
                        // Set forward or back by up to a day, then corrected some hours later.
                        jumpBy = jumpBy ? 0 : static_cast<time_t>(rng() % 172800) - 86400;
                    }
                    clock.set(ZoneClock::Local(utc + jumpBy));
                    latest = std::max(latest, clock.now());
                    Scan(t, clock, Lunar(), false, q, nullptr, scanClock);
                    for (const PendingAlert& row : q.rows) ++alerts[row.subject];
                    q.clear();
                }
                for (const char* time : times) {
                    // Days after the first whose moment the clock has reached.
                    int due = 0;
                    for (DateValue d = firstDay + 1; d + *BaseStrToTime(time) <= latest; d += 1)
                        ++due;
                    EXPECT_EQ(alerts[time], due) << time;
                }
            }
        }
    }
}

TEST(MissedWhileAway, ListsTheGapOnceAndChangesNothing) {
    ScheduleTable t = Table({
        {.subject = "每天", .start = "2026-12-01", .time = "09:00:00", .daily = "√"},
        {.subject = "周五", .start = "2026-12-04", .time = "20:00:00", .weekly = "五"},
        {.subject = "一次", .start = "2026-12-10", .time = "10:00:00"},
        {.subject = "准时", .start = "2026-12-01", .time = "07:00:00", .exact = "√", .daily = "√"},
        {.active = "", .subject = "停用", .start = "2026-12-01", .time = "09:00:00", .daily = "√"},
        {.subject = "每月",
         .start = "2026-11-15",
         .time = "12:00:00",
         .monthly = "√",
         .reminded = "2026-11-15 12:00:05"},
    });
    const ScheduleTable before = t;
    // Last scan Friday 2026-12-04 19:00; back on Thursday 12-10 08:00.
    const auto missed =
        MissedWhileAway(t, DT("2026-12-04 19:00:00"), DT("2026-12-10 08:00:00"), Lunar());
    std::vector<std::string> got;
    for (const MissedOccurrence& m : missed)
        got.push_back(FormatDateTimeSep(m.moment, "-") + " " + m.subject);
    EXPECT_EQ(got, (std::vector<std::string>{
                       "2026-12-04 20:00:00 周五",
                       "2026-12-05 07:00:00 准时",
                       "2026-12-05 09:00:00 每天",
                       "2026-12-06 07:00:00 准时",
                       "2026-12-06 09:00:00 每天",
                       "2026-12-07 07:00:00 准时",
                       "2026-12-07 09:00:00 每天",
                       "2026-12-08 07:00:00 准时",
                       "2026-12-08 09:00:00 每天",
                       "2026-12-09 07:00:00 准时",
                       "2026-12-10 07:00:00 准时",
                   }));
    // 12-09 09:00 is within the first scan's catch-up; the one-off of 12-10 is still to come.
    for (size_t i = 0; i < t.recordCount(); ++i) EXPECT_EQ(t.record(i), before.record(i));

    // A day or less away: the scan's catch-up covers it, nothing is listed.
    EXPECT_TRUE(
        MissedWhileAway(t, DT("2026-12-09 09:00:00"), DT("2026-12-10 08:00:00"), Lunar()).empty());
    // Months away: the last occurrence of each record only.
    const auto months =
        MissedWhileAway(t, DT("2026-12-04 19:00:00"), DT("2027-03-20 08:00:00"), Lunar());
    got.clear();
    for (const MissedOccurrence& m : months)
        got.push_back(FormatDateTimeSep(m.moment, "-") + " " + m.subject);
    EXPECT_EQ(got, (std::vector<std::string>{"2026-12-10 10:00:00 一次", "2027-03-12 20:00:00 周五",
                                             "2027-03-15 12:00:00 每月", "2027-03-18 09:00:00 每天",
                                             "2027-03-20 07:00:00 准时"}));
}

}  // namespace
}  // namespace quillet
