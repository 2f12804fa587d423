// The occurrence query against the views' protocol it is defined by (RunViewProtocol: copy,
// warm-up rolls, roll per day, wholist), and the compiled roll against the record roll, on
// random tables of every kind: garbage fields, paused and stopped records, lunar records around
// leap months and the ends of the lunar table, month ends, Feb 29, ranges of 1 to 800 days.
#include "engine/occurrence_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "engine/compiled_record.h"
#include "engine/occurrence_exceptions.h"
#include "engine/record_roll.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

std::string DayText(DateValue d) {
    return FormatDateSep(d, "-");
}

// Days around which the random records and ranges lie: the lunar table's first and last
// years, leap lunar months (2012 四月, 2020 四月, 2023 二月, 2025 六月), Feb 29, turns of
// the year and of the lunar year.
const char* const kAnchors[] = {"2010-02-10", "2010-03-01", "2012-02-27", "2012-05-20",
                                "2016-12-28", "2020-05-25", "2023-03-20", "2025-07-25",
                                "2028-02-28", "2030-12-20", "2031-02-01", "2019-01-31"};

class RandomRecords {
  public:
    explicit RandomRecords(unsigned seed) : rng_(seed) {}

    template <class T, size_t N>
    const T& pick(const T (&values)[N]) {
        return values[rng_() % N];
    }
    int below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    std::string date(DateValue center) {
        const int roll = below(100);
        if (roll < 6) return "";
        if (roll < 8) return pick({"0001-01-01", "9999-12-31", "1899-12-30", "2000-01-01"});
        DateValue d = center + below(1000) - 500;
        // Month ends and Feb 29 often.
        if (roll < 30) {
            const CivilDate c = DecodeDate(d);
            const int day = pick({28, 29, 30, 31});
            if (auto v = TryEncodeDate(c.year, c.month, day)) d = *v;
        }
        return DayText(d);
    }

    test::Rec record(DateValue center) {
        static const char* const kYearly[] = {"", "", "", "", "√", "季", "农", " 农", "x", "√√"};
        static const char* const kMonthly[] = {"", "", "", "", "√", "农", "农 ", "?"};
        static const char* const kDaily[] = {"",   "",   "",    "",  "√", "2",  "3",   "7",
                                             "30", "99", "100", "0", "1", "-3", "abc", " 5"};
        static const char* const kWeekly[] = {"",   "",   "",   "",   "日", "一", "二", "三",  "四",
                                              "五", "六", "15", "16", "60", "x",  "10", "一二"};
        static const char* const kContent[] = {"",
                                               "",
                                               "【00月第2个】",
                                               "【5月第1个】",
                                               "【00月第5个】",
                                               "【12月第0个】",
                                               "【00月第9个】",
                                               "【2月第4个】",
                                               "月第个】",
                                               "【紧急】",
                                               "a【较急】",
                                               "𠀀月第3个】",
                                               "【紧急】【00月第1个】"};
        static const char* const kActive[] = {"√", "√", "√", "", "||", "▉", "x"};
        static const char* const kTime[] = {"",         "00:00:00", "09:30:00", "12:00:00",
                                            "23:59:58", "23:59:59", "12:00:01", "23:00:00"};
        test::Rec r;
        r.active = pick(kActive);
        r.subject = "事" + std::to_string(serial_++);
        r.content = pick(kContent);
        r.time = pick(kTime);
        r.exact = below(10) == 0 ? "√" : "";
        // Mostly one rule, as the editor writes; sometimes any mixture.
        if (below(4) == 0) {
            r.yearly = pick(kYearly);
            r.monthly = pick(kMonthly);
            r.daily = pick(kDaily);
            r.weekly = pick(kWeekly);
        } else {
            switch (below(5)) {
                case 0:
                    r.yearly = pick(kYearly);
                    break;
                case 1:
                    r.monthly = pick(kMonthly);
                    break;
                case 2:
                    r.daily = pick(kDaily);
                    break;
                case 3:
                    r.weekly = pick(kWeekly);
                    break;
                default:
                    break;
            }
        }
        r.start = date(center);
        const int span = pick({0, 0, 0, 0, 1, 2, 6, 30, 400, 40000, -3});
        if (below(10) == 0) {
            r.end = date(center);
        } else if (r.start.empty()) {
            r.end = "";
        } else {
            const DateValue start = D(r.start);
            const auto end = start + span;
            r.end = end >= 1 && end < D("9999-12-31") ? DayText(end) : r.start;
        }
        if (r.end.empty()) r.end = below(2) ? "" : r.start;
        // Make leaves an empty end at the start date: an empty end needs a written empty.
        return r;
    }

    ScheduleTable table(DateValue center, int count) {
        std::vector<ScheduleRecord> records;
        for (int i = 0; i < count; ++i) {
            test::Rec r = record(center);
            ScheduleRecord rec = test::Make(r);
            if (r.end.empty()) rec.clear(Field::EndDate);
            // Days kept from a window made longer than a short month allows, and times a file
            // held that no reading understands.
            if (below(3) == 0) rec.keepMadeDays(MadeDays{1 + below(31), 1 + below(31)});
            if (below(20) == 0) rec.keepUnreadableTime(pick({"abc", "25:61:00"}));
            records.push_back(std::move(rec));
        }
        ScheduleTable t;
        t.assign(std::move(records));
        return t;
    }

    std::mt19937& rng() { return rng_; }

  private:
    std::mt19937 rng_;
    int serial_ = 0;
};

// The protocol itself, written out as the views do it.
std::vector<AgendaRow> ReferenceAgenda(ScheduleTable& schedule, DateValue first, int days,
                                       DateValue now, const ViewFilters& filters) {
    std::vector<AgendaRow> rows;
    DisplayTable display;
    RunViewProtocol(
        schedule, display, first, days, Lunar(), now, filters,
        [&rows](DateValue day, const DisplayTable& table, const std::vector<size_t>& hits) {
            for (size_t i : hits) {
                const ScheduleRecord& r = table.record(i);
                rows.push_back(AgendaRow{day, r.text(Field::Key), DisplaySubject(r),
                                         r.asText(Field::StartDate), r.asText(Field::EndDate),
                                         ShownTimeText(r), r.timeUnreadable()});
            }
        });
    return rows;
}

std::string RowText(const AgendaRow& r) {
    return DayText(r.day) + " " + r.key + " " + r.displaySubject + " " + r.start + " " + r.end +
           " " + r.time + (r.timeUnreadable ? " !" : "");
}

TEST(OccurrenceQuery, GivesExactlyTheViewsProtocolOnRandomTables) {
    RandomRecords random(20261224);
    size_t compared = 0;
    for (int round = 0; round < 160; ++round) {
        const DateValue center = D(random.pick(kAnchors)) + random.below(200) - 100;
        ScheduleTable schedule = random.table(center, 20 + random.below(30));
        const int days = random.pick({1, 1, 2, 7, 31, 42, 92, 366, 800}) - random.below(2);
        const DateValue first = center + random.below(400) - 200;
        const DateValue now = center + random.below(800) - 400 + 0.37;
        const ViewFilters filters{random.below(4) != 0, random.below(4) != 0, random.below(4) != 0};
        const std::vector<ScheduleRecord> before = schedule.records();

        const std::vector<AgendaRow> expected =
            ReferenceAgenda(schedule, first, std::max(days, 0), now, filters);
        const std::vector<AgendaRow> got =
            CollectAgenda(schedule, first, std::max(days, 0), Lunar(), now, filters);
        ASSERT_EQ(got.size(), expected.size()) << "round " << round << " from " << DayText(first);
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(RowText(got[i]), RowText(expected[i])) << "round " << round << " row " << i;
        compared += got.size();
        EXPECT_EQ(schedule.records(), before);
    }
    EXPECT_GT(compared, 20000u);
}

// The exceptions as the rule says, applied to what the views' protocol gives the same records
// without them: per day and record, the record's occurrences whose window start is neither
// skipped, moved nor after the end (with the change's subject and time), then the moved ones
// whose window holds the day.
std::vector<AgendaRow> ReferenceWithExceptions(const ScheduleTable& schedule, DateValue first,
                                               int days, DateValue now,
                                               const ViewFilters& filters) {
    std::vector<ScheduleRecord> plain = schedule.records();
    for (ScheduleRecord& r : plain) r.setRules({});
    ScheduleTable stripped;
    stripped.assign(plain);
    std::vector<std::vector<std::vector<DateValue>>> starts(
        days, std::vector<std::vector<DateValue>>(plain.size()));
    DisplayTable display;
    RunViewProtocol(stripped, display, first, days, Lunar(), now, filters,
                    [&](DateValue day, const DisplayTable& table, const std::vector<size_t>& hits) {
                        for (size_t i : hits)
                            starts[static_cast<size_t>(day - first)][i].push_back(
                                DateOf(*table.record(i).date(Field::StartDate)));
                        (void)table;
                    });
    std::vector<AgendaRow> rows;
    auto row = [&](DateValue day, const ScheduleRecord& r, DateValue s, DateValue e, int change) {
        ScheduleRecord scratch;
        const ScheduleRecord& shown = AsOccurrence(r, change, scratch);
        rows.push_back(AgendaRow{day, shown.text(Field::Key), DisplaySubject(shown),
                                 FormatDateSep(s, DateSep()), FormatDateSep(e, DateSep()),
                                 ShownTimeText(shown), shown.timeUnreadable()});
    };
    for (int k = 0; k < days; ++k) {
        const DateValue day = first + k;
        for (size_t i = 0; i < plain.size(); ++i) {
            const ScheduleRecord& r = schedule.record(i);
            const OccurrenceExceptions& ex = r.rules().exceptions;
            for (const DateValue start : starts[k][i]) {
                // The window's end as the protocol rolled it: the one-day query of that day.
                if (ex.lastDay && start > *ex.lastDay) continue;
                const auto c =
                    std::find_if(ex.changes.begin(), ex.changes.end(),
                                 [&](const OccurrenceChange& c) { return c.day == start; });
                if (c != ex.changes.end() && (c->skipped || (c->newDay && *c->newDay != c->day)))
                    continue;
                const int change =
                    c == ex.changes.end() ? -1 : static_cast<int>(c - ex.changes.begin());
                const auto one = CollectAgenda(stripped, day, 1, Lunar(), now, filters);
                std::string end;
                for (const AgendaRow& a : one)
                    if (a.key == r.text(Field::Key)) end = a.end;
                ScheduleRecord scratch;
                const ScheduleRecord& shown = AsOccurrence(r, change, scratch);
                rows.push_back(AgendaRow{day, shown.text(Field::Key), DisplaySubject(shown),
                                         FormatDateSep(start, DateSep()), end, ShownTimeText(shown),
                                         shown.timeUnreadable()});
            }
            if (ex.changes.empty() || !PassesViewFilters(CompileRecord(r).filterClass, filters))
                continue;
            const CompiledRecord c = CompileRecord(r);
            const DateValue length = c.startEmpty || c.endEmpty
                                         ? 0
                                         : std::max<DateValue>(0, DateOf(c.end) - DateOf(c.start));
            for (size_t n = 0; n < ex.changes.size(); ++n) {
                const OccurrenceChange& m = ex.changes[n];
                if (m.skipped || !m.newDay || *m.newDay == m.day) continue;
                if (ex.lastDay && m.day > *ex.lastDay) continue;
                const DateValue time = m.newTime ? *m.newTime : c.time;
                if (wholist(*m.newDay, *m.newDay + length, time, FallsOnMoment(day)) >= 0)
                    row(day, r, *m.newDay, *m.newDay + length, static_cast<int>(n));
            }
        }
    }
    return rows;
}

// Random tables whose records get exceptions on their own occurrences (the first and last
// of the range among them), moved ones onto days with occurrences and into other ranges, and
// ends before, on and after occurrences: the range query and the one-day queries give the rule.
TEST(OccurrenceQuery, ExceptionsGiveTheRuleInRangeAndOneDayQueries) {
    RandomRecords random(20270103);
    size_t changed = 0, compared = 0;
    for (int round = 0; round < 60; ++round) {
        const DateValue center = D(random.pick(kAnchors)) + random.below(200) - 100;
        ScheduleTable schedule = random.table(center, 12 + random.below(12));
        const int days = random.pick({1, 7, 31, 42, 92});
        const DateValue first = center + random.below(200) - 100;
        const DateValue now = center + 0.37;
        const ViewFilters filters{random.below(4) != 0, random.below(4) != 0, true};
        // The occurrences each record has in the range, as the protocol gives them.
        const std::vector<AgendaRow> plain = ReferenceAgenda(schedule, first, days, now, filters);
        for (size_t i = 0; i < schedule.recordCount(); ++i) {
            if (random.below(2) == 0) continue;
            std::vector<DateValue> own;
            for (const AgendaRow& a : plain)
                if (a.key == schedule.record(i).text(Field::Key)) own.push_back(D(a.start));
            own.erase(std::unique(own.begin(), own.end()), own.end());
            if (own.empty()) own.push_back(first + random.below(days));
            OccurrenceExceptions ex;
            auto pickDay = [&] {
                const int r = random.below(5);
                if (r == 0) return own.front();
                if (r == 1) return own.back();
                return own[static_cast<size_t>(random.below(static_cast<int>(own.size())))];
            };
            for (int n = random.below(4); n-- > 0;) {
                const DateValue day = pickDay();
                if (std::any_of(ex.changes.begin(), ex.changes.end(),
                                [&](const OccurrenceChange& c) { return c.day == day; }))
                    continue;
                OccurrenceChange c{day, random.below(3) == 0, {}, {}, {}, {}};
                if (!c.skipped) {
                    if (random.below(3) != 0)
                        c.newDay = random.below(2) ? pickDay() : day + random.below(80) - 40;
                    if (random.below(2))
                        c.newTime = EncodeTime(random.below(24), random.below(60), 0);
                    if (random.below(2)) c.subject = "改" + std::to_string(n);
                }
                ex.changes.push_back(c);
            }
            std::sort(
                ex.changes.begin(), ex.changes.end(),
                [](const OccurrenceChange& a, const OccurrenceChange& b) { return a.day < b.day; });
            if (random.below(3) == 0) ex.lastDay = pickDay() + random.below(3) - 1;
            if (ex.empty()) continue;
            schedule.moveTo(i);
            schedule.setRules(RecordRules{ex});
            ++changed;
        }
        const std::vector<AgendaRow> expected =
            ReferenceWithExceptions(schedule, first, days, now, filters);
        const std::vector<AgendaRow> got =
            CollectAgenda(schedule, first, days, Lunar(), now, filters);
        ASSERT_EQ(got.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(RowText(got[i]), RowText(expected[i])) << "round " << round << " row " << i;
        // Path-independence: each day alone gives that day's rows.
        size_t at = 0;
        for (int k = 0; k < days; ++k) {
            for (const AgendaRow& a :
                 CollectAgenda(schedule, first + k, 1, Lunar(), now, filters)) {
                ASSERT_LT(at, got.size());
                ASSERT_EQ(RowText(a), RowText(got[at++])) << "round " << round << " day " << k;
            }
        }
        EXPECT_EQ(at, got.size());
        compared += got.size();
    }
    EXPECT_GT(changed, 150u);
    EXPECT_GT(compared, 1000u);
}

// A table large enough to be run in parts on threads gives the same days, each in stored order.
TEST(OccurrenceQuery, ALargeTableRunInPartsGivesTheViewsProtocol) {
    RandomRecords random(20270102);
    const DateValue center = D("2026-01-10");
    ScheduleTable schedule = random.table(center, 12000);
    for (const int days : {1, 40}) {
        const DateValue first = center + 5 - days / 2;
        const std::vector<AgendaRow> expected = ReferenceAgenda(schedule, first, days, center, {});
        const std::vector<AgendaRow> got = CollectAgenda(schedule, first, days, Lunar(), center);
        ASSERT_EQ(got.size(), expected.size()) << days;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(RowText(got[i]), RowText(expected[i])) << days << " row " << i;
    }
}

// A table that changes between queries: only the changed records are compiled again, and the
// answers follow the table.
TEST(OccurrenceQuery, FollowsChangesOfTheTable) {
    RandomRecords random(7);
    ScheduleTable schedule = random.table(D("2020-05-01"), 40);
    const DateValue first = D("2020-04-20"), now = D("2020-05-01");
    for (int change = 0; change < 30; ++change) {
        schedule.moveTo(
            static_cast<size_t>(random.below(static_cast<int>(schedule.recordCount()))));
        schedule.edit();
        const test::Rec r = random.record(D("2020-05-01"));
        schedule.setText(Field::Weekly, r.weekly);
        schedule.setText(Field::Daily, r.daily);
        schedule.setText(Field::Content, r.content);
        schedule.setText(Field::StartDate, r.start);
        if (change % 3 == 0) schedule.setText(Field::Active, r.active);
        if (change % 2 == 0) schedule.post();  // else the query posts it, as the views' copy does
        const auto got = CollectAgenda(schedule, first, 60, Lunar(), now);
        const auto expected = ReferenceAgenda(schedule, first, 60, now, {});
        ASSERT_EQ(got.size(), expected.size()) << change;
        for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(RowText(got[i]), RowText(expected[i]));
    }
}

// The compiled roll is the record roll: same outcome and window for random records, windows and
// days, with the views' rules and with the catch-up rules of the user's table.
// A table seen for the first time is compiled in parts on threads: every record gets its own
// form, and a later sync makes again only what changed.
TEST(CompiledSchedule, ALargeTableCompiledInPartsGivesEveryRecordItsOwnForm) {
    RandomRecords random(7);
    std::vector<ScheduleRecord> records;
    for (int i = 0; i < 90000; ++i) records.push_back(test::Make(random.record(D("2013-05-14"))));
    ScheduleTable table;
    table.assign(records);
    CompiledSchedule compiled;
    auto expectOwnForms = [&] {
        const std::vector<CompiledRecord>& forms = compiled.sync(table);
        ASSERT_EQ(forms.size(), table.recordCount());
        for (size_t i = 0; i < forms.size(); ++i)
            ASSERT_TRUE(forms[i] == CompileRecord(table.record(i))) << i;
    };
    expectOwnForms();
    for (const size_t i : {0u, 44999u, 89999u}) {
        table.moveTo(i);
        table.setText(Field::Weekly, "三");
        table.setText(Field::Active, "||");
    }
    expectOwnForms();
}

TEST(CompiledRoll, IsTheRecordRoll) {
    RandomRecords random(42);
    size_t moved = 0, failed = 0;
    for (int i = 0; i < 200000; ++i) {
        const DateValue center = D(random.pick(kAnchors));
        const test::Rec rec = random.record(center);
        const ScheduleRecord r = test::Make(rec);
        const CompiledRecord c = CompileRecord(r);
        const Window stored = StoredWindow(r, center);
        if (!IsCompiledWindowDay(stored.start) || !IsCompiledWindowDay(stored.end)) continue;
        const DateValue x = center + random.below(900) - 450;
        const RollRules rules = random.below(2) ? RollRules::kPlain : RollRules::kCatchUp;

        std::optional<Window> expected;
        bool threw = false;
        try {
            expected = RollWindow(stored, RecurrenceOf(r), x, Lunar(), rules);
        } catch (const std::exception&) {
            threw = true;
        }
        DayWindow w{static_cast<int32_t>(stored.start), static_cast<int32_t>(stored.end)};
        const RecurrenceFields fields = RecurrenceOf(r);
        const RollOutcome outcome = RollCompiled(c, w, static_cast<int32_t>(x), Lunar(), rules,
                                                 MadeDays{fields.startDay, fields.endDay});
        const std::string what = rec.yearly + "|" + rec.monthly + "|" + rec.daily + "|" +
                                 rec.weekly + "|" + rec.content + " " + DayText(stored.start) +
                                 ".." + DayText(stored.end) + " to " + DayText(x);
        ASSERT_EQ(outcome == RollOutcome::kFail, threw) << what;
        ASSERT_EQ(outcome == RollOutcome::kMove, expected.has_value()) << what;
        if (expected) {
            ASSERT_EQ(DayText(w.start), DayText(expected->start)) << what;
            ASSERT_EQ(DayText(w.end), DayText(expected->end)) << what;
            ++moved;
        }
        failed += threw;
    }
    EXPECT_GT(moved, 50000u);
}

// After a roll at x the window stays where it is through the day StableUntil names.
TEST(CompiledRoll, StableUntilNeverPassesAChange) {
    RandomRecords random(4242);
    size_t skipped = 0;
    for (int i = 0; i < 20000; ++i) {
        const DateValue center = D(random.pick(kAnchors));
        const ScheduleRecord r = test::Make(random.record(center));
        const CompiledRecord c = CompileRecord(r);
        if (c.kind == RuleKind::kNone) continue;
        const Window stored = StoredWindow(r, center);
        if (!IsCompiledWindowDay(stored.start) || !IsCompiledWindowDay(stored.end)) continue;
        const auto x = static_cast<int32_t>(center + random.below(900) - 450);
        DayWindow w{static_cast<int32_t>(stored.start), static_cast<int32_t>(stored.end)};
        const RecurrenceFields fields = RecurrenceOf(r);
        RollCompiled(c, w, x, Lunar(), RollRules::kPlain, MadeDays{fields.startDay, fields.endDay});
        const int32_t until =
            StableUntil(c, w, x, Lunar(), MadeDays{fields.startDay, fields.endDay});
        ASSERT_GE(until, x);
        const Window held{static_cast<DateValue>(w.start), static_cast<DateValue>(w.end)};
        for (int32_t d = x + 1; d <= std::min(until, x + 400); ++d) {
            std::optional<Window> moved;
            try {
                moved = RollWindow(held, fields, d, Lunar(), RollRules::kPlain);
            } catch (const std::exception&) {
            }
            ASSERT_TRUE(!moved || *moved == held)
                << r.text(Field::Yearly) << r.text(Field::Monthly) << r.text(Field::Daily)
                << r.text(Field::Weekly) << r.text(Field::Content) << " " << DayText(held.start)
                << " rolled at " << DayText(x) << ", stable until " << DayText(until)
                << ", moves at " << DayText(d);
        }
        skipped += static_cast<size_t>(until - x);
    }
    EXPECT_GT(skipped, 100000u);
}

}  // namespace
}  // namespace quillet
