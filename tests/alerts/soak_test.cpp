// A simulated year of scan ticks, every 10 s of wall time while the program runs, over a table
// of every recurrence kind: the program is stopped and started again at random moments (its
// memory file carried over as text), the computer sleeps for random stretches, the clock is set
// forward and back by up to a day, alerts are snoozed, one-off records are added and deleted.
// What is due comes from rules written here from the calendar, not from the engine: every due
// occurrence (one with a tick of the running program within its catch-up) is reminded exactly
// once, and every snooze comes back exactly once. No sleeping: the clock is a fake one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "calendar/lunar.h"
#include "commands/alert_steps.h"
#include "core/helpers.h"
#include "engine/alert_memory.h"
#include "engine/reminder_scan.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::Rec;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

std::string LunarMonthDay(DateValue d) {
    return GbSlice(GregorianToLunar(Lunar(), d), 6, 8);  // "08月十五"
}

struct Rule {
    Rec rec;
    std::function<bool(DateValue)> occurs;  // the record falls on this day
};

std::vector<Rule> Rules() {
    const DateValue from = D("2026-01-01");
    const std::string lunarDay = GbSlice(GregorianToLunar(Lunar(), from), 10, 4);
    auto dom = [](DateValue d) { return DecodeDate(d).day; };
    auto month = [](DateValue d) { return DecodeDate(d).month; };
    return {
        {{.subject = "daily", .start = "2026-01-01", .time = "09:00:00", .daily = "√"},
         [](DateValue) { return true; }},
        {{.subject = "late", .start = "2026-01-01", .time = "23:59:50", .daily = "√"},
         [](DateValue) { return true; }},
        {{.subject = "every2", .start = "2026-01-01", .time = "21:00:00", .daily = "2"},
         [from](DateValue d) { return static_cast<int>(d - from) % 2 == 0; }},
        {{.subject = "every7", .start = "2026-01-03", .time = "08:00:00", .daily = "7"},
         [from](DateValue d) { return static_cast<int>(d - from - 2) % 7 == 0; }},
        {{.subject = "wed", .start = "2026-01-07", .time = "22:00:00", .weekly = "三"},
         [](DateValue d) { return DayOfWeek(d) == 4; }},
        {{.subject = "weekdays", .start = "2026-01-01", .time = "10:30:00", .weekly = "15"},
         [](DateValue d) { return DayOfWeek(d) >= 2 && DayOfWeek(d) <= 6; }},
        {{.subject = "weekend", .start = "2026-01-03", .time = "11:00:00", .weekly = "60"},
         [](DateValue d) { return DayOfWeek(d) == 1 || DayOfWeek(d) == 7; }},
        {{.subject = "monthly", .start = "2026-01-10", .time = "12:00:00", .monthly = "√"},
         [dom](DateValue d) { return dom(d) == 10; }},
        {{.subject = "month end", .start = "2026-01-31", .time = "18:00:00", .monthly = "√"},
         [dom](DateValue d) { return dom(d + 1) == 1; }},
        {{.subject = "quarterly", .start = "2026-01-20", .time = "09:30:00", .yearly = "季"},
         [dom, month](DateValue d) { return dom(d) == 20 && month(d) % 3 == 1; }},
        {{.subject = "yearly", .start = "2025-03-15", .time = "13:00:00", .yearly = "√"},
         [dom, month](DateValue d) { return dom(d) == 15 && month(d) == 3; }},
        {{.subject = "2nd tue",
          .content = "【00月第2个】",
          .start = "2026-01-13",
          .time = "14:00:00",
          .weekly = "二"},
         [dom](DateValue d) { return DayOfWeek(d) == 3 && dom(d) >= 8 && dom(d) <= 14; }},
        {{.subject = "lunar monthly", .start = "2026-01-01", .time = "15:00:00", .monthly = "农"},
         [lunarDay](DateValue d) {
             return GbSlice(GregorianToLunar(Lunar(), d), 10, 4) == lunarDay;
         }},
        {{.subject = "lunar yearly", .start = "2025-10-06", .time = "20:00:00", .yearly = "农"},
         [](DateValue d) { return d > D("2026-01-01") && LunarMonthDay(d) == "08月十五"; }},
        {{.subject = "exact",
          .start = "2026-01-01",
          .time = "07:30:00",
          .exact = "√",
          .daily = "√"},
         [](DateValue) { return true; }},
    };
}

struct Occurrence {
    DateValue moment;
    bool exact;
    int alerts = 0;
};

TEST(Soak, AYearOfTicksRemindsEveryDueOccurrenceExactlyOnce) {
#if defined(__SANITIZE_ADDRESS__)
    const int simulatedDays = 45;  // the same walk, shorter, where every access is checked
#else
    const int simulatedDays = 365;
#endif
    const DateValue from = D("2026-01-01");
    const DateValue until = from + simulatedDays;
    std::vector<Rule> rules = Rules();
    std::mt19937 rng(2026);

    // The table as user.cds holds it, and the oracle's occurrences of each key.
    ScheduleTable table;
    std::map<std::string, std::vector<Occurrence>> occurrences;
    std::map<std::string, std::string> subjectOf;
    {
        std::vector<ScheduleRecord> records;
        for (const Rule& rule : rules) {
            records.push_back(test::Make(rule.rec));
            const std::string key = records.back().text(Field::Key);
            subjectOf[key] = rule.rec.subject;
            const DateValue time = *BaseStrToTime(rule.rec.time);
            for (DateValue d = from; d < until + 2; d += 1)
                if (d >= D(rule.rec.start) && rule.occurs(d))
                    occurrences[key].push_back({d + time, !rule.rec.exact.empty()});
        }
        table.assign(std::move(records));
    }
    std::set<std::string> deleted;

    // The program's memory while it runs.
    struct Running {
        PendingAlerts pending;
        SnoozeList snoozed;
        SnoozeRearm rearm;
        ScanClock scanClock;
    };
    std::optional<Running> program;
    AlertMemory memory;  // vqalerts.txt as the last write left it
    std::vector<DateValue> ticks;

    FakeClock clock;
    // Ticks on whole seconds, as the texts the scan compares are.
    auto setWall = [&clock](DateValue wall) { clock.set(std::round(wall * 86400.0) / 86400.0); };
    int duplicated = 0, snoozesMade = 0, restarts = 0, sleeps = 0, jumps = 0, added = 0,
        removed = 0;
    struct Snoozed {
        std::string key;
        long long dueSecond;
        bool back = false;
    };
    std::vector<Snoozed> snoozes;
    int snoozesTwice = 0;
    auto dueSecond = [](const std::string& text) {
        return std::llround(*BaseStrToDateTime(text) * 86400.0);
    };
    // A snooze came back for key at now: the latest of its snoozes whose second has come and
    // that has not come back yet (at a start, every passed one of the key: they come as one).
    auto cameBack = [&](const std::string& key, DateValue now, bool all) {
        const long long second = std::llround(now * 86400.0);
        Snoozed* latest = nullptr;
        for (Snoozed& z : snoozes) {
            if (z.key != key || z.back || z.dueSecond > second) continue;
            if (all) z.back = true;
            if (!latest || z.dueSecond > latest->dueSecond) latest = &z;
        }
        if (!latest) {
            ++snoozesTwice;
            ADD_FAILURE() << subjectOf[key] << " snooze came back again at "
                          << FormatDateTimeSep(now, "-") << (all ? " at a start" : "");
            for (const Snoozed& z : snoozes)
                if (z.key == key)
                    std::printf("  snooze %s back %d\n",
                                FormatDateTimeSep(z.dueSecond / 86400.0, "-").c_str(), z.back);
            return;
        }
        latest->back = true;
    };

    auto attribute = [&](const std::string& key, DateValue w) {
        std::vector<Occurrence>& list = occurrences[key];
        Occurrence* first = nullptr;
        for (Occurrence& o : list) {
            const DateValue span = o.exact ? 80 * kOneSecond : 1.0;
            if (o.alerts == 0 && o.moment <= w + 1e-9 && w <= o.moment + span + 1e-9) {
                if (!first) {
                    first = &o;
                    ++o.alerts;
                } else if (std::fabs(w - first->moment - 1.0) < 0.5 * kOneSecond) {
                    ++o.alerts;  // the tick exactly a day after: one alert covers both
                }
            }
        }
        if (!first) {
            ++duplicated;
            ADD_FAILURE() << subjectOf[key] << " reminded at " << FormatDateTimeSep(w, "-")
                          << " with nothing owed";
        }
    };
    auto saveMemory = [&] {
        AlertMemory m;
        m.lastScan = program->scanClock.latest();
        m.snoozes = SnoozesToCome(program->snoozed);
        memory = std::move(m);
    };
    auto handle = [&](size_t firstRow, bool fromScan) {
        Running& p = *program;
        for (size_t i = firstRow; i < p.pending.size(); ++i) {
            const PendingAlert& row = p.pending.rows[i];
            if (fromScan) attribute(row.key, clock.now());
            // The user snoozes one alert in five, for 5 to 120 minutes.
            if (rng() % 5 == 0) {
                const std::string stamp =
                    FormatDateTimeSep(clock.now() + (5 + rng() % 116) * kOneMinute, DateSep());
                p.snoozed.append(row.subject, row.key, stamp);
                snoozes.push_back({row.key, dueSecond(stamp)});
                ++snoozesMade;
            }
        }
        p.pending.clear();
    };
    auto start = [&] {
        program.emplace();
        // Read back from the file's text, as the next start reads it.
        const std::optional<AlertMemory> m = ParseAlertMemory(FormatAlertMemory(memory));
        ASSERT_TRUE(m);
        program->scanClock = ScanClock(m->lastScan);
        CatchUpRoll(table, program->scanClock.rollDay(clock.now()), clock.now(), Lunar(), nullptr);
        RearmSnoozes(*m, table, clock.now(), program->snoozed, program->pending);
        for (const PendingAlert& row : program->pending.rows) cameBack(row.key, clock.now(), true);
        program->pending.clear();
        // As the program does at once after re-arming: a stop before the first scan must not
        // bring the same snoozes back again.
        saveMemory();
    };
    auto tick = [&] {
        Running& p = *program;
        const DateValue now = clock.now();
        ticks.push_back(now);
        size_t before = p.pending.size();
        p.rearm.tick(p.snoozed, p.pending, now);
        for (size_t i = before; i < p.pending.size(); ++i)
            cameBack(p.pending.rows[i].key, now, false);
        p.pending.clear();
        before = p.pending.size();
        Scan(table, clock, Lunar(), false, p.pending, nullptr, p.scanClock);
        handle(before, true);
        saveMemory();
    };

    double offset = 0;  // the clock's setting error, days
    for (DateValue day = from; day < until; day += 1) {
        if (rng() % 15 == 0) {  // away for days
            day += rng() % 12;
            continue;
        }
        // The user clears away one-off records that have run out ("▉").
        for (size_t i = table.recordCount(); i-- > 0;) {
            if (table.record(i).text(Field::Active) != kActiveExpired) continue;
            deleted.insert(table.record(i).text(Field::Key));
            table.moveTo(i);
            table.deleteRecord();
        }
        const double on = (rng() % 20) / 24.0 + (rng() % 3600) * kOneSecond;
        const double off = std::min(1.0 + 0.1, on + (2 + rng() % 14) / 24.0);
        DateValue t = day + on;
        setWall(t + offset);
        start();
        ++restarts;
        for (; t < day + off; t += 10 * kOneSecond) {
            setWall(t + offset);
            tick();
            const unsigned roll = rng() % 20000;
            if (roll < 6) {  // asleep for a minute to ten hours
                t += (60 + rng() % 36000) * kOneSecond;
                ++sleeps;
            } else if (roll < 9) {  // stopped and started again a little later
                t += (rng() % 3600) * kOneSecond;
                setWall(t + offset);
                start();
                ++restarts;
            } else if (roll < 10) {  // the clock set (or put right) by up to half a day
                offset = offset != 0 ? 0 : ((rng() % 86400) * kOneSecond - 0.5);
                ++jumps;
            } else if (roll < 16) {  // a one-off record added for a later day
                const DateValue d = DateOf(t + offset) + 1 + rng() % 20;
                const std::string time = FormatTimeText((rng() % 86400) * kOneSecond);
                const int span = static_cast<int>(rng() % 3);
                ScheduleRecord r = test::Make({.subject = "one-off",
                                               .start = FormatDateSep(d, "-"),
                                               .end = FormatDateSep(d + span, "-"),
                                               .time = time});
                const std::string key = r.text(Field::Key);
                subjectOf[key] = "one-off " + FormatDateSep(d, "-") + " " + time;
                for (int k = 0; k <= span; ++k)
                    occurrences[key].push_back({d + k + *BaseStrToTime(time), false});
                std::vector<ScheduleRecord> all;
                for (size_t i = 0; i < table.recordCount(); ++i) all.push_back(table.record(i));
                all.push_back(std::move(r));
                table.assign(std::move(all));
                ++added;
            } else if (roll < 18) {  // a one-off record two or more days ahead deleted
                for (size_t i = 0; i < table.recordCount(); ++i) {
                    const ScheduleRecord& r = table.record(i);
                    if (r.isPeriodic() || r.asDate(Field::StartDate, t) < DateOf(t + offset) + 2)
                        continue;
                    deleted.insert(r.text(Field::Key));
                    occurrences.erase(r.text(Field::Key));
                    table.moveTo(i);
                    table.deleteRecord();
                    ++removed;
                    break;
                }
            }
        }
        program.reset();  // stopped for the night
    }

    // Due: an occurrence whose first scan at or after its moment (in the order the scans ran,
    // whatever the clock did later) comes within its catch-up span.
    std::vector<DateValue> highest(ticks.size());
    for (size_t i = 0; i < ticks.size(); ++i)
        highest[i] = i ? std::max(highest[i - 1], ticks[i]) : ticks[i];
    int due = 0, reminded = 0, missed = 0;
    for (const auto& [key, list] : occurrences) {
        for (const Occurrence& o : list) {
            const DateValue span = o.exact ? 80 * kOneSecond : 1.0;
            const auto it = std::lower_bound(highest.begin(), highest.end(), o.moment - 1e-9);
            const bool isDue =
                it != highest.end() && ticks[it - highest.begin()] <= o.moment + span + 1e-9;
            if (o.alerts > 0) ++reminded;
            if (!isDue) continue;
            ++due;
            if (o.alerts == 0) {
                ++missed;
                ADD_FAILURE() << subjectOf[key] << " at " << FormatDateTimeSep(o.moment, "-")
                              << " was due and never reminded";
            }
        }
    }
    // A snooze whose second the clock reached is back by the end (after a start at the latest).
    int snoozesBack = 0, snoozesLost = 0;
    const long long lastSecond = std::llround(highest.back() * 86400.0);
    for (const Snoozed& z : snoozes) {
        if (z.back)
            ++snoozesBack;
        else if (z.dueSecond <= lastSecond && !deleted.count(z.key))
            ++snoozesLost;
    }
    std::printf(
        "soak: %d simulated days, %zu ticks, %d restarts, %d sleeps, %d clock jumps, %d one-offs "
        "added, %d deleted; occurrences due %d, reminded %d, missed %d, duplicated %d; "
        "snoozes %d, back %d, lost %d, twice %d\n",
        simulatedDays, ticks.size(), restarts, sleeps, jumps, added, removed, due, reminded, missed,
        duplicated, snoozesMade, snoozesBack, snoozesLost, snoozesTwice);
    EXPECT_GT(due, 1000 * simulatedDays / 365);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(duplicated, 0);
    EXPECT_EQ(snoozesTwice, 0);
    EXPECT_EQ(snoozesLost, 0);
}

}  // namespace
}  // namespace quillet
