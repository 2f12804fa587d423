// 法定工作日 and the holiday rules in iCalendar: our properties with the EXDATE and RDATE our
// arrangements give, the days another calendar expands from them (libical's own expansion, the
// same days as our agenda), and the rules back on import.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <set>

#include "core/clock.h"
#include "engine/occurrence_query.h"
#include "exchange/ical_export.h"
#include "exchange/ical_import.h"
#include "tests/exchange/kinds_fixture.h"

namespace quillet::exchange {
namespace {

using quillet::testing::Day;
using quillet::testing::Make;

ScheduleRecord WithRules(ScheduleRecord r, HolidayRule rule, bool workdays) {
    RecordRules rules;
    rules.holidays = rule;
    rules.officialWorkdays = workdays;
    r.setRules(rules);
    return r;
}

std::set<DateValue> AgendaDays(const ScheduleRecord& r, DateValue from, DateValue to) {
    std::set<DateValue> days;
    ScheduleTable one;
    one.assign({r});
    CompiledSchedule compiled;
    QueryOccurrences(one, compiled, from, static_cast<int>(to - from) + 1, LunarYearList::BuiltIn(),
                     from, ViewFilters{}, [&](DateValue day, const std::vector<Occurrence>& hits) {
                         if (!hits.empty()) days.insert(day);
                     });
    return days;
}

// The days a calendar program expands the event with this UID to, from..to.
std::set<DateValue> ExpandedDays(const std::string& text, const std::string& uid, DateValue from,
                                 DateValue to) {
    std::set<DateValue> days;
    icalcomponent* cal = icalparser_parse_string(text.c_str());
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        if (uid != icalcomponent_get_uid(ev)) continue;
        auto at = [](DateValue d) {
            const CivilDate c = DecodeDate(d);
            icaltimetype t = icaltime_null_time();
            t.year = c.year;
            t.month = c.month;
            t.day = c.day;
            t.is_date = 1;
            return t;
        };
        icalcomponent_foreach_recurrence(
            ev, at(from), at(to + 1),
            [](icalcomponent*, struct icaltime_span* span, void* data) {
                const icaltimetype t = icaltime_from_timet_with_zone(span->start, 0, nullptr);
                static_cast<std::set<DateValue>*>(data)->insert(EncodeDate(t.year, t.month, t.day));
            },
            &days);
    }
    icalcomponent_free(cal);
    return days;
}

TEST(HolidayDays, ExportedDaysAreTheAgendasAndImportGivesTheRulesBack) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    const std::vector<ScheduleRecord> records = {
        WithRules(Make("上班", Day(2027, 1, 25), Day(2027, 1, 25), "每周", "15"),
                  HolidayRule::AsUsual, true),
        WithRules(Make("周一例会", Day(2027, 2, 1), Day(2027, 2, 1), "每周", "一"),
                  HolidayRule::NextWorkday, false),
        WithRules(Make("月初对账", Day(2027, 1, 5), Day(2027, 1, 5), "每月", "√"),
                  HolidayRule::Skip, false),
    };
    FakeClock clock;
    clock.set(Day(2027, 1, 20) + EncodeTime(8, 0, 0));
    const ExportResult exported = ExportCalendar(records, lunar, clock.now());
    ASSERT_EQ(exported.exported, 3);
    const std::string& text = exported.text;
    EXPECT_NE(text.find("X-QUILLET-WORKDAY:CN"), std::string::npos);
    EXPECT_NE(text.find("RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"), std::string::npos);
    EXPECT_NE(text.find("X-QUILLET-HOLIDAYS:NEXT-WORKDAY"), std::string::npos);
    EXPECT_NE(text.find("X-QUILLET-HOLIDAYS:SKIP"), std::string::npos);
    EXPECT_NE(text.find("EXDATE:20270208T093000"), std::string::npos);
    EXPECT_NE(text.find("RDATE:20270214T093000"), std::string::npos);
    EXPECT_NE(text.find("EXDATE:20270205T093000"), std::string::npos);

    // Another calendar expands each event to the days our agenda gives, in the years of the
    // data (a 班 Sunday in, the days off of 春节 and 国庆 out).
    for (const ScheduleRecord& r : records) {
        SCOPED_TRACE(r.text(Field::Subject));
        const DateValue from = Day(2027, 2, 1), to = Day(2027, 12, 31);  // past every DTSTART
        EXPECT_EQ(ExpandedDays(text, r.text(Field::Key), from, to), AgendaDays(r, from, to));
    }

    const ImportPlan plan = PlanImport(text, {}, lunar, clock);
    ASSERT_TRUE(plan.ok()) << plan.error;
    for (const SkippedEvent& s : plan.skipped) ADD_FAILURE() << s.summary << ": " << s.reason;
    ASSERT_EQ(plan.records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(plan.records[i].rules(), records[i].rules()) << records[i].text(Field::Subject);

    // Without our properties the same dates are another calendar's own: the extra days (RDATE)
    // cannot be kept, and the skipped day comes as a skipped occurrence.
    std::string foreign = text;
    for (const char* name : {"X-QUILLET-WORKDAY:CN\r\n", "X-QUILLET-HOLIDAYS:NEXT-WORKDAY\r\n",
                             "X-QUILLET-HOLIDAYS:SKIP\r\n"})
        foreign.erase(foreign.find(name), std::string(name).size());
    const ImportPlan theirs = PlanImport(foreign, {}, lunar, clock);
    EXPECT_EQ(theirs.skipped.size(), 2u);
    ASSERT_EQ(theirs.records.size(), 1u);
    EXPECT_EQ(theirs.records[0].rules().holidays, HolidayRule::AsUsual);
    // The 5th of February, April, May and October 2027 are days off.
    std::vector<DateValue> skipped;
    for (const OccurrenceChange& c : theirs.records[0].rules().exceptions.changes)
        if (c.skipped) skipped.push_back(c.day);
    EXPECT_EQ(skipped, (std::vector<DateValue>{Day(2027, 2, 5), Day(2027, 4, 5), Day(2027, 5, 5),
                                               Day(2027, 10, 5)}));
}

}  // namespace
}  // namespace quillet::exchange
