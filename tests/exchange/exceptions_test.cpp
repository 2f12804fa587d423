// The exceptions of recurring records through iCalendar: EXDATE, RECURRENCE-ID overrides and
// UNTIL written for every kind of record, read back to the same exceptions, and the events
// another calendar makes of them (recurring_ical_events, day by day) the days our own agenda
// gives.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "core/clock.h"
#include "core/date_text.h"
#include "engine/occurrence_query.h"
#include "exchange/ical_export.h"
#include "exchange/ical_import.h"
#include "tests/exchange/kinds_fixture.h"

namespace quillet::exchange {
namespace {

using quillet::testing::Day;
using quillet::testing::KindsFrom2010;

const DateValue kNow = Day(2010, 1, 1) + EncodeTime(8, 0, 0);
const DateValue kLast = Day(2012, 12, 31);

// The first starts (window first days) the rule gives a record, in order.
std::vector<Occurrence> Starts(const ScheduleRecord& r, int count) {
    ScheduleTable one;
    one.assign({r});
    CompiledSchedule compiled;
    std::vector<Occurrence> found;
    QueryOccurrences(one, compiled, *r.date(Field::StartDate), 2600, LunarYearList::BuiltIn(), kNow,
                     ViewFilters{}, [&](DateValue, const std::vector<Occurrence>& hits) {
                         for (const Occurrence& o : hits)
                             if (static_cast<int>(found.size()) < count &&
                                 (found.empty() || found.back().start != o.start))
                                 found.push_back(o);
                     });
    return found;
}

// Every kind but the monthly windows past the 28th (written as one event a day, whose
// single occurrences other calendars cannot change as one), each with its second occurrence
// skipped, its third moved a day on at another time with its own subject, its fourth with
// notes of its own, and the series ended after the sixth.
std::vector<ScheduleRecord> WithExceptions() {
    std::vector<ScheduleRecord> records;
    for (const auto& k : KindsFrom2010(LunarYearList::BuiltIn())) {
        if (k.name == "one-off" || k.name == "monthly 25-31" || k.name == "monthly 30-31") continue;
        ScheduleRecord r = k.record;
        const std::vector<Occurrence> starts = Starts(r, 6);
        if (starts.size() < 6) {
            ADD_FAILURE() << k.name << " has fewer than six occurrences";
            continue;
        }
        OccurrenceExceptions ex;
        ex.changes.push_back({DateOf(starts[1].start), true, {}, {}, {}, {}});
        ex.changes.push_back({DateOf(starts[2].start),
                              false,
                              DateOf(starts[2].start) + 1,
                              EncodeTime(15, 45, 0),
                              "改过的" + r.text(Field::Subject),
                              {}});
        ex.changes.push_back(
            {DateOf(starts[3].start), false, {}, {}, {}, std::string("这一次带上材料")});
        ex.lastDay = DateOf(starts[5].start);
        RecordRules rules;
        rules.exceptions = std::move(ex);
        r.setRules(std::move(rules));
        records.push_back(r);
    }
    return records;
}

TEST(ExceptionsExchange, EveryKindComesBackWithItsExceptions) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    const std::vector<ScheduleRecord> records = WithExceptions();
    ASSERT_GT(records.size(), 15u);
    FakeClock clock;
    clock.set(kNow);
    const ExportResult exported = ExportCalendar(records, lunar, kNow);
    ASSERT_EQ(exported.exported, static_cast<int>(records.size()));
    EXPECT_NE(exported.text.find("EXDATE:"), std::string::npos);
    EXPECT_NE(exported.text.find("RECURRENCE-ID:"), std::string::npos);
    EXPECT_NE(exported.text.find("UNTIL="), std::string::npos);
    const ImportPlan plan = PlanImport(exported.text, {}, lunar, clock);
    ASSERT_TRUE(plan.ok()) << plan.error;
    for (const SkippedEvent& s : plan.skipped) ADD_FAILURE() << s.summary << ": " << s.reason;
    ASSERT_EQ(plan.records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(plan.records[i].rules().exceptions, records[i].rules().exceptions)
            << records[i].text(Field::Subject);
}

// What recurring_ical_events makes of the export, day by day: "day hh:mm:ss subject" of each
// event that starts from 2010 to 2012.
std::set<std::string> TheirEvents(const std::string& text) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quillet-exceptions-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "export.ics", std::ios::binary) << text;
    std::ofstream(dir / "days.py") << R"(import sys, datetime, icalendar, recurring_ical_events
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for e in recurring_ical_events.of(cal).between(datetime.datetime(2010, 1, 1), datetime.datetime(2013, 1, 1)):
    s = e['DTSTART'].dt
    print(s.strftime('%Y-%m-%d %H:%M:%S') + ' ' + str(e['SUMMARY']))
)";
    const std::string command =
        "/usr/bin/python3 " + (dir / "days.py").string() + " " + (dir / "export.ics").string();
    std::set<std::string> out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[4096];
        while (fgets(line, sizeof line, p)) {
            std::string s(line);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
            out.insert(s);
        }
        EXPECT_EQ(pclose(p), 0) << command;
    }
    std::filesystem::remove_all(dir);
    return out;
}

TEST(ExceptionsExchange, AnotherCalendarShowsTheDaysOfOurAgenda) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    // The lunar rules (RSCALE) are left out: the other calendar reads them as Gregorian ones.
    std::vector<ScheduleRecord> records;
    for (const ScheduleRecord& r : WithExceptions()) {
        std::string reason;
        const auto rule = RuleOfRecord(r, lunar, kNow, reason);
        if (rule && rule->rrule.find("RSCALE") == std::string::npos) records.push_back(r);
    }
    const ExportResult exported = ExportCalendar(records, lunar, kNow);
    // Ours: each occurrence once, on the day its event starts (the last of the window for the
    // kinds whose event is the day itself), with its time and subject.
    std::set<std::string> ours;
    ScheduleTable table;
    table.assign(records);
    CompiledSchedule compiled;
    std::set<std::tuple<uint32_t, DateValue, int>> seen;
    QueryOccurrences(
        table, compiled, Day(2009, 12, 1), static_cast<int>(kLast - Day(2009, 12, 1)) + 1, lunar,
        kNow, ViewFilters{}, [&](DateValue, const std::vector<Occurrence>& hits) {
            for (const Occurrence& o : hits) {
                if (!seen.insert({o.record, o.start, o.change}).second) continue;
                const ScheduleRecord& r = table.record(o.record);
                std::string reason;
                const auto rule = RuleOfRecord(r, lunar, kNow, reason);
                ASSERT_TRUE(rule) << reason;
                // Before the first occurrence from the stored window the views roll back to
                // days the event does not begin from.
                if (o.start < rule->start) continue;
                const DateValue day = rule->endAnchored ? o.end : o.start;
                if (day < Day(2010, 1, 1) || day > kLast) continue;
                DateValue time = *r.date(Field::Time);
                std::string subject = r.text(Field::Subject);
                if (o.change >= 0) {
                    const OccurrenceChange& c = r.rules().exceptions.changes[o.change];
                    if (c.newTime) time = *c.newTime;
                    if (c.subject) subject = *c.subject;
                }
                ours.insert(FormatDateSep(day, "-") + " " + FormatTimeText(time) + " " + subject);
            }
        });
    const std::set<std::string> theirs = TheirEvents(exported.text);
    ASSERT_FALSE(theirs.empty());
    std::vector<std::string> onlyOurs, onlyTheirs;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                        std::back_inserter(onlyOurs));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                        std::back_inserter(onlyTheirs));
    for (const std::string& s : onlyOurs) ADD_FAILURE() << "only in our agenda: " << s;
    for (const std::string& s : onlyTheirs) ADD_FAILURE() << "only in the other calendar: " << s;
    EXPECT_GT(ours.size(), 60u);
}

}  // namespace
}  // namespace quillet::exchange
