// The exported rules checked with libical's own recurrence iterator: from each record's first
// occurrence to the end of 2030 the iterator must give the days the occurrence query gives.
// For the lunar kinds libical asks ICU, whose Chinese calendar puts some new moons a day off;
// every day where the two disagree is listed, and the committed astronomical month list shows
// that ours is the right one.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "core/date_text.h"
#include "engine/occurrence_query.h"
#include "exchange/ical_export.h"
#include "tests/calendar/test_data.h"
#include "tests/exchange/kinds_fixture.h"

namespace quillet::exchange {
namespace {

using quillet::testing::Day;

const DateValue kLast = EncodeDate(2030, 12, 31);

struct RefDay {
    int month = 0, day = 0;
    bool leap = false;
};

// Every day 2010–2032 with its lunar date from the astronomical month list.
std::map<DateValue, RefDay> ReferenceDays() {
    std::map<DateValue, RefDay> days;
    for (const auto& m : testdata::ReadMonths("lunar_months_2010_2032.txt"))
        for (int i = 0; i < m.days; ++i) days[m.first + i] = {m.month, i + 1, m.leap};
    return days;
}

std::string Text(DateValue d) {
    return FormatDateSep(d, "-");
}

// The days our query puts the record's anchor on (window start; window end for the lunar
// kinds), from first to kLast.
std::set<DateValue> OurDays(const ScheduleRecord& r, DateValue first, bool endAnchored) {
    ScheduleTable one;
    one.assign({r});
    CompiledSchedule compiled;
    std::set<DateValue> days;
    QueryOccurrences(one, compiled, first - 400, static_cast<int>(kLast - first) + 401,
                     LunarYearList::BuiltIn(), Day(2026, 12, 24), ViewFilters{},
                     [&](DateValue, const std::vector<Occurrence>& hits) {
                         for (const Occurrence& o : hits) {
                             const DateValue a = endAnchored ? o.end : o.start;
                             if (a >= first && a <= kLast) days.insert(a);
                         }
                     });
    return days;
}

struct IcalEvent {
    DateValue start = 0;
    std::set<DateValue> days;
    std::string rrule;
};

int ParseErrorsOf(icalcomponent* c) {
    int n = icalcomponent_count_properties(c, ICAL_XLICERROR_PROPERTY);
    for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
         k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        n += ParseErrorsOf(k);
    return n;
}

// The days an event lists beside its rule.
std::vector<DateValue> RdateDays(icalcomponent* ev) {
    std::vector<DateValue> days;
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_rdate(p).time;
        days.push_back(EncodeDate(t.year, t.month, t.day));
    }
    return days;
}

IcalEvent LibicalDays(const std::string& text) {
    IcalEvent e;
    icalcomponent* cal = icalparser_parse_string(text.c_str());
    icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
    const icaltimetype start = icalcomponent_get_dtstart(ev);
    e.start = EncodeDate(start.year, start.month, start.day);
    icalproperty* rp = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
    const icalrecurrencetype rule = icalproperty_get_rrule(rp);
    e.rrule = icalrecurrencetype_as_string(const_cast<icalrecurrencetype*>(&rule));
    icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(it)) {
        const DateValue d = EncodeDate(t.year, t.month, t.day);
        if (d > kLast) break;
        e.days.insert(d);
    }
    icalrecur_iterator_free(it);
    for (const DateValue d : RdateDays(ev))
        if (d <= kLast) e.days.insert(d);
    icalcomponent_free(cal);
    return e;
}

TEST(RecurrenceCheck, LibicalGivesOurDaysTo2030ForEveryKind) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    const auto reference = ReferenceDays();
    for (const auto& c : quillet::testing::KindsFrom2010(lunar)) {
        if (!c.record.isPeriodic()) continue;
        SCOPED_TRACE(c.name);
        const ExportResult x = ExportCalendar({c.record}, lunar, Day(2026, 12, 24));
        ASSERT_EQ(x.exported, 1);
        const IcalEvent ical = LibicalDays(x.text);
        const bool lunarKind = ical.rrule.find("RSCALE=CHINESE") != std::string::npos;
        const std::set<DateValue> ours = OurDays(c.record, ical.start, lunarKind);
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(*ours.begin(), ical.start);
        if (!lunarKind) {
            // A window listed day by day has every day of it as an occurrence.
            EXPECT_TRUE(std::includes(ical.days.begin(), ical.days.end(), ours.begin(), ours.end()))
                << ical.rrule;
            if (ical.rrule.find("BYMONTHDAY=") == std::string::npos ||
                ical.rrule.find(',') == std::string::npos ||
                ical.rrule.find("BYSETPOS") != std::string::npos) {
                EXPECT_EQ(ours, ical.days) << ical.rrule;
            }
            continue;
        }
        // The rule's lunar month (0 for monthly) and day.
        const auto at = lunar.Lookup(ical.start);
        const bool yearly = ical.rrule.find("FREQ=YEARLY") != std::string::npos;
        // A 30th falls on the last day of a 29-day month (SKIP=BACKWARD).
        auto right = [&](DateValue d) {
            const RefDay r = reference.at(d);
            const bool day =
                r.day == at->day || (at->day == 30 && r.day == 29 && reference.at(d + 1).day == 1);
            return day && (!yearly || r.month == at->month);
        };
        std::vector<std::string> disagree;
        for (DateValue d : ours) {
            EXPECT_TRUE(right(d)) << "ours " << Text(d);
            if (!ical.days.count(d)) disagree.push_back("ours " + Text(d));
        }
        for (DateValue d : ical.days) {
            if (ours.count(d)) continue;
            disagree.push_back("libical " + Text(d));
            EXPECT_FALSE(right(d)) << "libical " << Text(d) << " is a right day we miss";
        }
        std::cout << c.name << " (" << ical.rrule << "): " << ours.size() << " days, "
                  << disagree.size() << " where libical differs";
        for (const auto& d : disagree) std::cout << "; " << d;
        std::cout << "\n";
    }
}

// Every day another calendar shows (each occurrence with its length) is a day our agenda shows,
// and the other way round, 2026 to 2028, for every kind but the lunar ones (above).
TEST(RecurrenceCheck, EveryDayOfEveryWindowIsAnAgendaDay) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    const DateValue from = Day(2026, 1, 1), to = Day(2028, 12, 31);
    for (const auto& c : quillet::testing::KindsFrom2010(lunar)) {
        if (!c.record.isPeriodic()) continue;
        const ExportResult x = ExportCalendar({c.record}, lunar, Day(2026, 12, 24));
        if (x.text.find("RSCALE") != std::string::npos) continue;
        SCOPED_TRACE(c.name);
        ScheduleTable one;
        one.assign({c.record});
        CompiledSchedule compiled;
        std::set<DateValue> ours, theirs;
        QueryOccurrences(one, compiled, from, static_cast<int>(to - from) + 1, lunar,
                         Day(2026, 12, 24), ViewFilters{},
                         [&](DateValue d, const std::vector<Occurrence>& hits) {
                             if (!hits.empty()) ours.insert(d);
                         });
        icalcomponent* cal = icalparser_parse_string(x.text.c_str());
        icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        const icaltimetype end = icalcomponent_get_dtend(ev);
        const int span = icaltime_is_null_time(end)
                             ? 0
                             : static_cast<int>(EncodeDate(end.year, end.month, end.day) -
                                                EncodeDate(start.year, start.month, start.day));
        const icalrecurrencetype rule =
            icalproperty_get_rrule(icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY));
        icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
        for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
             t = icalrecur_iterator_next(it)) {
            const DateValue d = EncodeDate(t.year, t.month, t.day);
            if (d > to) break;
            for (int i = 0; i <= span; ++i)
                if (d + i >= from && d + i <= to) theirs.insert(d + i);
        }
        icalrecur_iterator_free(it);
        for (const DateValue d : RdateDays(ev))
            for (int i = 0; i <= span; ++i)
                if (d + i >= from && d + i <= to) theirs.insert(d + i);
        icalcomponent_free(cal);
        std::vector<std::string> differ;
        for (DateValue d : theirs)
            if (!ours.count(d)) differ.push_back("their " + Text(d));
        for (DateValue d : ours)
            if (!theirs.count(d)) differ.push_back("our " + Text(d));
        std::string all;
        for (const std::string& d : differ) all += " " + d;
        EXPECT_TRUE(differ.empty()) << differ.size() << " days differ:" << all;
    }
}

// For a server that refuses RSCALE rules the lunar kinds list their days as RDATEs: DTSTART
// and those are the days our agenda gives from a month before now on, every one (also where
// ICU's calendar differs).
// Lunar records with choices of their own: both sixth months, the leap month chosen on an
// ordinary month's day, a 三十 skipped in short years and months.
std::vector<quillet::testing::KindCase> LunarChoiceKinds(const LunarYearList& lunar) {
    using quillet::testing::LunarDay;
    using quillet::testing::Make;
    auto chosen = [](ScheduleRecord r, RecordLunarChoice choice) {
        RecordRules rules;
        rules.lunar = choice;
        r.setRules(rules);
        return r;
    };
    const DateValue sixth = LunarDay(lunar, Day(2025, 1, 1), 6, 8);
    const DateValue eve = LunarDay(lunar, Day(2019, 6, 1), 12, 30);
    const DateValue monthEnd = LunarDay(lunar, Day(2020, 1, 1), 1, 30);
    const RecordLunarChoice skip{LeapMonthChoice::OrdinaryOnly, MissingDayChoice::SkipYear};
    return {
        {"lunar yearly 6/8 in both months",
         chosen(Make("两个六月", sixth, sixth, "每年", "农"), {LeapMonthChoice::Both})},
        {"lunar yearly 6/8 in the leap month",
         chosen(Make("闰六月", sixth, sixth, "每年", "农"), {LeapMonthChoice::LeapElseOrdinary})},
        {"lunar yearly 12/30 skipped in short years",
         chosen(Make("除夕", eve, eve, "每年", "农"), skip)},
        {"lunar monthly 30th skipped in short months",
         chosen(Make("三十", monthEnd, monthEnd, "每月", "农"), skip)},
    };
}

TEST(RecurrenceCheck, TheListedDaysOfALunarRuleAreOurDays) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    int checked = 0;
    std::vector<quillet::testing::KindCase> kinds = quillet::testing::KindsFrom2010(lunar);
    for (auto& c : LunarChoiceKinds(lunar)) kinds.push_back(std::move(c));
    for (const auto& c : kinds) {
        const ExportResult x = ExportCalendar({c.record}, lunar, Day(2026, 12, 24));
        ASSERT_EQ(x.exported, 1);
        const std::string listed =
            WithOccurrenceDates(x.text, c.record, lunar, Day(2026, 12, 24), kLast);
        if (x.text.find("RSCALE=CHINESE") == std::string::npos) {
            EXPECT_EQ(listed, x.text) << c.name;
            continue;
        }
        SCOPED_TRACE(c.name);
        ++checked;
        icalcomponent* cal = icalparser_parse_string(listed.c_str());
        icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
        EXPECT_EQ(ParseErrorsOf(cal), 0);
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        std::set<DateValue> days = {EncodeDate(start.year, start.month, start.day)};
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_rdate(p).time;
            EXPECT_EQ(t.hour * 60 + t.minute, start.hour * 60 + start.minute);
            days.insert(EncodeDate(t.year, t.month, t.day));
        }
        icalcomponent_free(cal);
        // The first day, and every one from a month before now on.
        std::set<DateValue> want;
        for (DateValue d : OurDays(c.record, *days.begin(), true))
            if (d == *days.begin() || d >= Day(2026, 12, 24) - 31) want.insert(d);
        EXPECT_EQ(days, want);
        EXPECT_GE(days.size(), 2u);
        // A 三十 skipped where the month is short lists none of their 廿九.
        const auto& choice = c.record.rules().lunar;
        if (choice && choice->missing == MissingDayChoice::SkipYear) {
            for (DateValue d : days) EXPECT_EQ(lunar.Lookup(d)->day, 30) << Text(d);
        }
    }
    EXPECT_GE(checked, 9);
}

}  // namespace
}  // namespace quillet::exchange

namespace quillet::exchange {
namespace {

// Every error libical's parser found, as the X-LIC-ERROR properties it leaves.
int ParseErrors(icalcomponent* c) {
    int n = icalcomponent_count_properties(c, ICAL_XLICERROR_PROPERTY);
    for (icalcomponent* k = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); k;
         k = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        n += ParseErrors(k);
    return n;
}

TEST(RecurrenceCheck, TheExportPassesLibicalsParserAndItsRestrictionCheck) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    std::vector<ScheduleRecord> records;
    for (const auto& c : quillet::testing::KindsFrom2010(lunar)) records.push_back(c.record);
    const ExportResult x = ExportCalendar(records, lunar, Day(2026, 12, 24));
    // Lines of at most 75 octets, CR LF ends (RFC 5545 3.1).
    size_t at = 0;
    while (at < x.text.size()) {
        const size_t end = x.text.find("\r\n", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - at, 75u) << x.text.substr(at, end - at);
        at = end + 2;
    }
    icalcomponent* cal = icalparser_parse_string(x.text.c_str());
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(ParseErrors(cal), 0);
    EXPECT_EQ(icalcomponent_count_components(cal, ICAL_VEVENT_COMPONENT),
              static_cast<int>(records.size()));
    // The cardinality rules of RFC 5545 for a calendar without an iTIP method.
    EXPECT_EQ(icalrestriction_check(cal), 1);
    EXPECT_EQ(ParseErrors(cal), 0) << icalcomponent_as_ical_string(cal);
    icalcomponent_free(cal);
}

}  // namespace
}  // namespace quillet::exchange
