// The occurrence rules of one record: each roll rule at its boundaries, the tag reader and day
// finder, wholist against its listing definition, and the falls-on test.
#include "engine/occurrence.h"

#include <gtest/gtest.h>

#include <random>

#include "calendar/lunar.h"
#include "core/helpers.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::DT;

struct RollCase {
    const char* name;
    const char* start;
    const char* end;
    const char* yearly;
    const char* monthly;
    const char* daily;
    const char* weekly;
    const char* content;
    const char* x;
    const char* newStart;  // nullptr: the record stays
    const char* newEnd;
};

std::optional<Window> Roll(const RollCase& c, RollRules rules) {
    const RecurrenceFields f{c.yearly, c.monthly, c.daily, c.weekly, c.content};
    return RollWindow({D(c.start), D(c.end)}, f, D(c.x), LunarYearList::BuiltIn(), rules);
}

void ExpectRoll(const RollCase& c, RollRules rules) {
    SCOPED_TRACE(c.name);
    const auto w = Roll(c, rules);
    if (!c.newStart) {
        EXPECT_FALSE(w) << FormatDateSep(w->start, "-") << " " << FormatDateSep(w->end, "-");
        return;
    }
    ASSERT_TRUE(w);
    EXPECT_EQ(FormatDateSep(w->start, "-"), c.newStart);
    EXPECT_EQ(FormatDateSep(w->end, "-"), c.newEnd);
}

// Cases where both rule sets agree: everything but a stale window on an occurrence day.
const RollCase kRules[] = {
    {"monthly to Feb keeps the month end", "2010-01-25", "2010-01-31", "", "√", "", "", "",
     "2010-02-10", "2010-02-25", "2010-02-28"},
    {"monthly window cut by February, days not kept", "2010-02-25", "2010-02-28", "", "√", "", "",
     "", "2010-03-05", "2010-03-25", "2010-03-28"},
    {"monthly end before the 28th is kept", "2010-01-05", "2010-01-27", "", "√", "", "", "",
     "2010-02-15", "2010-02-05", "2010-02-27"},
    {"monthly same month stays", "2010-03-25", "2010-03-31", "", "√", "", "", "", "2010-03-01",
     nullptr, nullptr},
    {"monthly same month other year", "2009-03-25", "2009-03-31", "", "√", "", "", "", "2010-03-01",
     "2010-03-25", "2010-03-31"},
    {"monthly 31st into April", "2010-03-31", "2010-03-31", "", "√", "", "", "", "2010-04-02",
     "2010-04-30", "2010-04-30"},
    {"monthly one day on the 28th stays one day", "2010-02-28", "2010-02-28", "", "√", "", "", "",
     "2010-03-02", "2010-03-28", "2010-03-28"},
    {"yearly 02-28", "2011-02-28", "2011-02-28", "√", "", "", "", "", "2012-06-01", "2012-02-28",
     "2012-02-28"},
    {"yearly leap day to 2013", "2012-02-29", "2012-02-29", "√", "", "", "", "", "2013-01-01",
     "2013-02-28", "2013-02-28"},
    {"yearly same year stays", "2012-12-30", "2012-12-31", "√", "", "", "", "", "2012-01-01",
     nullptr, nullptr},
    {"quarterly Q4 to Q3 in one roll", "2010-11-05", "2010-11-06", "季", "", "", "", "",
     "2011-08-20", "2011-08-05", "2011-08-06"},
    {"quarterly Q3 to Q4", "2011-08-05", "2011-08-06", "季", "", "", "", "", "2011-12-31",
     "2011-11-05", "2011-11-06"},
    {"quarterly Q4 wraps to Q1", "2010-11-30", "2010-12-31", "季", "", "", "", "", "2011-02-01",
     "2011-02-28", "2011-03-31"},
    {"quarterly same quarter next year", "2010-11-05", "2010-11-06", "季", "", "", "", "",
     "2011-10-01", "2011-11-05", "2011-11-06"},
    {"quarterly same quarter stays", "2010-11-05", "2010-11-06", "季", "", "", "", "", "2010-12-31",
     nullptr, nullptr},
    {"daily next day", "2010-01-05", "2010-01-05", "", "", "√", "", "", "2010-01-06", "2010-01-06",
     "2010-01-06"},
    {"daily same day stays", "2010-01-05", "2010-01-05", "", "", "√", "", "", "2010-01-05", nullptr,
     nullptr},
    {"every 3 days to the next occurrence", "2010-03-01", "2010-03-01", "", "", "3", "", "",
     "2010-03-05", "2010-03-07", "2010-03-07"},
    {"every 3 days on its occurrence", "2010-03-07", "2010-03-07", "", "", "3", "", "",
     "2010-03-07", nullptr, nullptr},
    {"every 5 days, a year back on the same day", "2009-03-07", "2009-03-07", "", "", "5", "", "",
     "2010-03-03", "2010-03-07", "2010-03-07"},
    {"every 99 days", "2010-03-01", "2010-03-01", "", "", "99", "", "", "2010-03-02", "2010-06-08",
     "2010-06-08"},
    {"weekly Wed from Thu", "2010-03-03", "2010-03-03", "", "", "", "三", "", "2010-03-04",
     "2010-03-10", "2010-03-10"},
    {"weekly Wed on its Wed", "2010-03-10", "2010-03-10", "", "", "", "三", "", "2010-03-10",
     nullptr, nullptr},
    {"weekly Mon-Fri from Sat", "2010-03-05", "2010-03-05", "", "", "", "15", "", "2010-03-06",
     "2010-03-08", "2010-03-08"},
    {"weekly Mon-Fri on a Tue", "2010-03-01", "2010-03-01", "", "", "", "15", "", "2010-03-09",
     "2010-03-09", "2010-03-09"},
    {"weekly Mon-Fri already there", "2010-03-09", "2010-03-09", "", "", "", "15", "", "2010-03-09",
     nullptr, nullptr},
    {"weekly Mon-Sat from Sun", "2010-03-06", "2010-03-06", "", "", "", "16", "", "2010-03-07",
     "2010-03-08", "2010-03-08"},
    {"weekly weekend from Fri", "2010-03-01", "2010-03-01", "", "", "", "60", "", "2010-03-05",
     "2010-03-06", "2010-03-06"},
    {"weekly weekend on Sun", "2010-03-06", "2010-03-06", "", "", "", "60", "", "2010-03-07",
     "2010-03-07", "2010-03-07"},
    {"weekly unknown code goes a week on", "2010-03-01", "2010-03-01", "", "", "", "x", "",
     "2010-03-05", "2010-03-12", "2010-03-12"},
    {"weekly 15 ignores the tag", "2010-03-01", "2010-03-01", "", "", "", "15", "【00月第5个】",
     "2010-03-06", "2010-03-08", "2010-03-08"},
    {"5th Friday: month with four parks", "2010-04-30", "2010-04-30", "", "", "", "五",
     "【00月第5个】", "2010-05-10", "2000-01-07", "2000-01-07"},
    {"5th Friday: parked again moves", "2000-01-07", "2000-01-07", "", "", "", "五",
     "【00月第5个】", "2010-05-11", "2000-01-07", "2000-01-07"},
    {"5th Friday: month with five", "2000-01-07", "2000-01-07", "", "", "", "五",
     "会议\r\n【00月第5个】", "2010-04-05", "2010-04-30", "2010-04-30"},
    {"2nd Monday already placed", "2010-03-08", "2010-03-08", "", "", "", "一", "【00月第2个】",
     "2010-03-20", nullptr, nullptr},
    {"1st Monday of May each year", "2010-05-03", "2010-05-03", "", "", "", "一", "【5月第1个】",
     "2011-01-10", "2011-05-02", "2011-05-02"},
    {"lunar yearly searches around x's year", "2010-09-22", "2010-09-22", "农", "", "", "", "",
     "2011-03-01", "2011-09-12", "2011-09-12"},
    {"lunar yearly on its own day stays", "2011-09-12", "2011-09-12", "农", "", "", "", "",
     "2011-09-12", nullptr, nullptr},
    {"lunar yearly keeps its span", "2010-09-20", "2010-09-22", " 农 ", "", "", "", "",
     "2011-03-01", "2011-09-10", "2011-09-12"},
    {"lunar monthly to the next 十六", "2010-03-01", "2010-03-01", "", "农", "", "", "",
     "2010-05-10", "2010-05-29", "2010-05-29"},
    {"lunar end outside the list never matches", "2009-05-01", "2009-05-01", "农", "", "", "", "",
     "2011-03-01", nullptr, nullptr},
    {"lunar both outside the list", "2009-05-01", "2009-05-01", "", "农", "", "", "", "2009-06-01",
     nullptr, nullptr},
    {"lunar end inside, x outside", "2030-12-01", "2030-12-01", "", "农", "", "", "", "2031-02-01",
     nullptr, nullptr},
    {"one-off never moves", "2009-05-01", "2009-05-03", "", "", "", "", "", "2012-01-01", nullptr,
     nullptr},
};

TEST(RollWindow, RulesAtTheirBoundaries) {
    for (const RollCase& c : kRules) {
        ExpectRoll(c, RollRules::kPlain);
        ExpectRoll(c, RollRules::kCatchUp);
    }
}

// The days a record was made with come back after a month too short for them; a short month
// cuts them for its own stay only.
TEST(RollWindow, MadeDaysComeBackAfterShortMonths) {
    struct {
        const char* name;
        const char* start;
        const char* end;
        int startDay, endDay;
        const char* yearly;
        const char* monthly;
        const char* x;
        const char* newStart;
        const char* newEnd;
    } cases[] = {
        {"monthly 25th-31st back to March", "2010-02-25", "2010-02-28", 25, 31, "", "√",
         "2010-03-05", "2010-03-25", "2010-03-31"},
        {"monthly 30th-31st in February", "2026-01-30", "2026-01-31", 30, 31, "", "√", "2026-02-10",
         "2026-02-28", "2026-02-28"},
        {"monthly 30th-31st after April", "2026-04-30", "2026-04-30", 30, 31, "", "√", "2026-05-01",
         "2026-05-30", "2026-05-31"},
        {"monthly 31st after February", "2026-02-28", "2026-02-28", 31, 31, "", "√", "2026-03-01",
         "2026-03-31", "2026-03-31"},
        {"monthly 28th stays one day", "2026-02-28", "2026-02-28", 28, 28, "", "√", "2026-03-01",
         "2026-03-28", "2026-03-28"},
        {"quarterly 31st after April", "2026-04-30", "2026-04-30", 31, 31, "季", "", "2026-07-01",
         "2026-07-31", "2026-07-31"},
        {"yearly leap day back in a leap year", "2031-02-28", "2031-02-28", 29, 29, "√", "",
         "2032-01-01", "2032-02-29", "2032-02-29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecurrenceFields f{c.yearly, c.monthly, "", "", "", c.startDay, c.endDay};
        const auto w = RollWindow({D(c.start), D(c.end)}, f, D(c.x), LunarYearList::BuiltIn(),
                                  RollRules::kPlain);
        ASSERT_TRUE(w);
        EXPECT_EQ(FormatDateSep(w->start, "-"), c.newStart);
        EXPECT_EQ(FormatDateSep(w->end, "-"), c.newEnd);
    }
}

// A window left behind while the computer was off, rolled on a day that is itself an
// occurrence: as written it stays in its old period (its reminder never fires); the catch-up
// rules bring it to the day.
TEST(RollWindow, CatchUpBringsStaleWindowsToAnOccurrenceDay) {
    const RollCase kStale[] = {
        {"weekly Wed, a week old", "2010-03-03", "2010-03-03", "", "", "", "三", "", "2010-03-10",
         "2010-03-10", "2010-03-10"},
        {"weekly Sun, five weeks old", "2010-02-07", "2010-02-07", "", "", "", "日", "",
         "2010-03-14", "2010-03-14", "2010-03-14"},
        {"daily, a month old on the same day", "2010-01-05", "2010-01-05", "", "", "√", "", "",
         "2010-02-05", "2010-02-05", "2010-02-05"},
        {"every 2 days, two days old", "2010-03-05", "2010-03-05", "", "", "2", "", "",
         "2010-03-07", "2010-03-07", "2010-03-07"},
        {"every 7 days, five weeks old", "2010-01-01", "2010-01-01", "", "", "7", "", "",
         "2010-02-05", "2010-02-05", "2010-02-05"},
    };
    for (const RollCase& c : kStale) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Roll(c, RollRules::kPlain));
        ExpectRoll(c, RollRules::kCatchUp);
    }
}

TEST(RollWindow, BadDailyValuesAndUnbuildableDates) {
    for (const char* daily : {"abc", "0", "-3", "100", "1", " ", "2x"}) {
        SCOPED_TRACE(daily);
        const RecurrenceFields f{"", "", daily, "", ""};
        EXPECT_FALSE(RollWindow({D("2010-03-01"), D("2010-03-01")}, f, D("2010-03-05"),
                                LunarYearList::BuiltIn(), RollRules::kCatchUp));
    }
    // A yearly record rolled to a target past year 9999 cannot be built: the error is the
    // documented one, which the table roll catches per record.
    const RecurrenceFields yearly{"√", "", "", "", ""};
    EXPECT_THROW(RollWindow({D("2010-03-01"), D("2010-03-01")}, yearly, 2958466 + 400,
                            LunarYearList::BuiltIn(), RollRules::kPlain),
                 ConversionError);
}

TEST(RollWindow, TimeOfDayInTheTargetIsIgnored) {
    std::mt19937 rng(7);
    const char* kinds[][4] = {{"季", "", "", ""}, {"农", "", "", ""}, {"", "农", "", ""},
                              {"√", "", "", ""},  {"", "√", "", ""},  {"", "", "√", ""},
                              {"", "", "4", ""},  {"", "", "", "二"}, {"", "", "", "15"}};
    for (int i = 0; i < 300; ++i) {
        const auto& k = kinds[i % std::size(kinds)];
        const RecurrenceFields f{k[0], k[1], k[2], k[3], ""};
        const DateValue start = D("2010-03-01") + static_cast<int>(rng() % 2000);
        const DateValue x = D("2010-03-01") + static_cast<int>(rng() % 2000);
        const Window w{start, start};
        EXPECT_EQ(RollWindow(w, f, x, LunarYearList::BuiltIn(), RollRules::kPlain),
                  RollWindow(w, f, x + 0.75, LunarYearList::BuiltIn(), RollRules::kPlain));
    }
}

// The lunar rules against definitions made from day-by-day listings, on random windows and
// targets around and beyond the list's ends: a record means its end date's lunar month and day
// (a leap month's day: the leap month where the year has one, else the ordinary month); a 三十
// falls on the last day of a 29-day month; the yearly window is that of x's lunar year, or of
// the next one when x already lies in it; the monthly window ends on the first such day from x.
std::optional<Window> LunarOracle(Window w, bool yearly, DateValue x) {
    const LunarYearList& list = LunarYearList::BuiltIn();
    const double span = std::trunc(std::fabs(w.end - w.start));
    const auto e = list.Lookup(w.end), lx = list.Lookup(x);
    if (!e || !lx) return std::nullopt;
    // Whether d is the record's day in its month.
    auto onDay = [&](DateValue d, const LunarDate& l) {
        if (l.day == e->day) return true;
        const auto next = list.Lookup(d + 1);
        return e->day == 30 && l.day == 29 && (!next || next->day == 1);
    };
    std::optional<DateValue> found;
    if (yearly) {
        auto inYear = [&](int year) -> std::optional<DateValue> {
            bool yearHasLeap = false;
            for (DateValue d = x - 800; d <= x + 800; ++d) {
                const auto l = list.Lookup(d);
                if (l && l->year == year && l->month == e->month && l->leap) yearHasLeap = true;
            }
            const bool leap = e->leap && yearHasLeap;
            for (DateValue d = x - 800; d <= x + 800; ++d) {
                const auto l = list.Lookup(d);
                if (l && l->year == year && l->month == e->month && l->leap == leap && onDay(d, *l))
                    return d;
            }
            return std::nullopt;
        };
        const auto next = inYear(lx->year + 1);
        found = next && x >= *next - span ? next : inYear(lx->year);
    } else {
        for (DateValue d = x; d <= x + 120 && !found; ++d) {
            const auto l = list.Lookup(d);
            if (!l) break;
            if (onDay(d, *l)) found = d;
        }
    }
    if (!found || *found == w.end) return std::nullopt;
    return Window{*found - span, *found};
}

TEST(RollWindow, LunarRulesAgreeWithTheirDefinitions) {
    std::mt19937 rng(11);
    const DateValue from = D("2009-10-01");
    const int range = static_cast<int>(D("2031-06-01") - from);
    for (int i = 0; i < 4000; ++i) {
        const bool yearly = i % 2 == 0;
        const DateValue end = from + static_cast<int>(rng() % range);
        // Mostly short windows, some of weeks (across the New Year, across a month).
        const int span = static_cast<int>(i % 5 == 0 ? rng() % 60 : rng() % 3);
        const Window w{end - span, end};
        const DateValue x = from + static_cast<int>(rng() % range);
        const RecurrenceFields f{yearly ? "农" : "", yearly ? "" : "农", "", "", ""};
        const auto moved = RollWindow(w, f, x, LunarYearList::BuiltIn(), RollRules::kPlain);
        EXPECT_EQ(moved, LunarOracle(w, yearly, x))
            << FormatDateSep(w.start, "-") << ".." << FormatDateSep(end, "-") << " to "
            << FormatDateSep(x, "-");
    }
}

TEST(Getzy, ReadsTheTag) {
    struct {
        const char* text;
        WeekdayTag tag;
    } cases[] = {
        {"【00月第2个】", {0, 2}},
        {"【5月第1个】", {5, 1}},
        {"开会\r\n【12月第3个】", {12, 3}},
        {"【0月第9个】", {0, 9}},
        {"【13月第2个】", {-1, 2}},   // 13 is no month
        {"【月第2个】", {-1, 2}},     // no digits before 月第
        {"【123月第2个】", {-1, 2}},  // the two digits next to 月第: 23
        {"【1,月第2个】", {-1, 2}},   // a comma is in the digit list but is no number
        {"【05月第x个】", {5, -1}},
        {"5月第1个", {-1, -1}},  // without 个】
        {"月第2", {-1, -1}},
        {"", {-1, -1}},
        {"【07月第1个】【08月第2个】", {7, 1}},  // the first of each mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(getzy(c.text), c.tag);
    }
}

TEST(YsHs, FindsTheNthWeekdayInTheMonth) {
    // April 2010: Thursday the 1st, Fridays 2, 9, 16, 23, 30.
    const DateValue april = D("2010-04-01");
    EXPECT_EQ(ys_hs(1, "四", april), 0);
    EXPECT_EQ(ys_hs(1, "五", april), 1);
    EXPECT_EQ(ys_hs(5, "五", april), 29);
    EXPECT_EQ(ys_hs(5, "四", april), 28);
    EXPECT_EQ(ys_hs(5, "六", D("2010-05-01")), 28);  // Saturday the 1st: 5th on the 29th
    EXPECT_EQ(ys_hs(5, "五", D("2010-05-01")), -1);  // May 2010 has four Fridays
    EXPECT_EQ(ys_hs(5, "日", D("2010-02-01")), -1);  // February 2010: four Sundays
    EXPECT_EQ(ys_hs(9, "一", april), -1);
    EXPECT_EQ(ys_hs(0, "一", april), 0);  // count 0 is reached at once when day 1 differs
    EXPECT_EQ(ys_hs(0, "四", april), -1);
}

// The listing definition of wholist, as the rules state it.
int WholistByListing(DateValue start, DateValue end, DateValue time, DateValue moment) {
    const std::vector<std::string> lines = datelist(time, end, start);
    for (size_t i = 0; i < lines.size(); ++i) {
        const DateValue s = ParseDateTimeLoose(lines[i], moment);
        if (s <= moment && moment <= s + 1.0) return static_cast<int>(i);
    }
    return -1;
}

TEST(Wholist, ArithmeticAgreesWithTheListing) {
    std::mt19937 rng(2024);
    const DateValue base = D("2010-01-01");
    const DateValue times[] = {0, EncodeTime(23, 59, 59), EncodeTime(12, 0, 0), EncodeTime(0, 0, 1),
                               EncodeTime(9, 30, 15)};
    for (const char* sep : {"-", "/"}) {
        SetDateSeparators(sep);
        for (int i = 0; i < 20000; ++i) {
            const DateValue start = base + static_cast<int>(rng() % 400);
            const int len = i % 10 == 0 ? -static_cast<int>(rng() % 5)
                                        : static_cast<int>(rng() % (i % 3 == 0 ? 400 : 6));
            const DateValue end = start + len;
            const DateValue time =
                i % 2 ? times[rng() % std::size(times)] : (rng() % 86400) * kOneSecond;
            DateValue moment;
            switch (i % 4) {
                case 0:  // a whole second anywhere near the window
                    moment = start - 3 + (rng() % (86400 * 420)) * kOneSecond;
                    break;
                case 1:  // exactly on a day's moment or one day after it
                    moment =
                        ParseDateTimeLoose(FormatDateSep(start + static_cast<int>(rng() % 8), sep) +
                                               " " + FormatTimeText(time),
                                           0) +
                        (rng() % 2 ? 1.0 : 0.0);
                    break;
                case 2:  // a day at 23:59:59 or 00:00:00, as the views and midnight ticks use
                    moment = (rng() % 2 ? FallsOnMoment(start + static_cast<int>(rng() % 420) - 3)
                                        : start + static_cast<int>(rng() % 420) - 3);
                    break;
                default:  // a clock with milliseconds
                    moment = start - 2 + (rng() % 1000000) / 1000000.0 * 410;
                    break;
            }
            ASSERT_EQ(wholist(start, end, time, moment), WholistByListing(start, end, time, moment))
                << sep << " " << FormatDateSep(start, "-") << " " << FormatDateSep(end, "-") << " "
                << FormatTimeText(time) << " " << FormatDateTimeSep(moment, "-");
        }
    }
    SetDateSeparators("-");
}

TEST(Wholist, LongAndOddWindows) {
    const DateValue t = EncodeTime(8, 0, 0);
    // A window of decades, a moment deep inside it.
    EXPECT_EQ(wholist(D("1950-01-01"), D("2049-12-31"), t, DT("2010-02-14 09:00:00")),
              static_cast<int>(D("2010-02-14") - D("1950-01-01")));
    // The day before's moment still counts until the moment itself a day later.
    EXPECT_EQ(wholist(D("2010-02-13"), D("2010-02-14"), t, DT("2010-02-14 08:00:00")), 0);
    EXPECT_EQ(wholist(D("2010-02-13"), D("2010-02-14"), t, DT("2010-02-14 07:59:59")), 0);
    EXPECT_EQ(wholist(D("2010-02-14"), D("2010-02-14"), t, DT("2010-02-14 07:59:59")), -1);
    // The start is listed even when it lies after the end.
    EXPECT_EQ(wholist(D("2010-02-14"), D("2010-02-01"), t, DT("2010-02-14 10:00:00")), 0);
    // At most 999,999 days are listed.
    const DateValue start = D("1900-01-01");
    EXPECT_EQ(wholist(start, D("9999-12-31"), 0, start + 999998.5), 999998);
    EXPECT_EQ(wholist(start, D("9999-12-31"), 0, start + 999999.5), -1);
    // Days the base conversion cannot read back (a five-digit year) read as moment 0, which
    // only a moment between day 0 and day 1 matches; the listing agrees.
    const DateValue late = D("9999-12-30");
    for (DateValue m : {late + 0.5, late + 1.5, late + 2.5, 0.5, 1.5}) {
        EXPECT_EQ(wholist(late, late + 5, 0, m), WholistByListing(late, late + 5, 0, m)) << m;
    }
    EXPECT_EQ(WholistByListing(D("1900-01-01"), D("1900-01-03"), 0, D("1900-01-02") + 0.5),
              wholist(D("1900-01-01"), D("1900-01-03"), 0, D("1900-01-02") + 0.5));
}

TEST(FallsOn, WindowDaysAndTheLastSecondOfTheDay) {
    const Window w{D("2012-05-01"), D("2012-05-03")};
    const DateValue noon = EncodeTime(12, 0, 0);
    EXPECT_FALSE(FallsOn(w, noon, D("2012-04-30")));
    EXPECT_TRUE(FallsOn(w, noon, D("2012-05-01")));
    EXPECT_TRUE(FallsOn(w, noon, D("2012-05-03")));
    EXPECT_FALSE(FallsOn(w, noon, D("2012-05-04")));
    // A record at exactly 23:59:59 also shows on the day after its window.
    const DateValue last = EncodeTime(23, 59, 59);
    EXPECT_TRUE(FallsOn(w, last, D("2012-05-04")));
    EXPECT_FALSE(FallsOn(w, last, D("2012-05-05")));
    EXPECT_EQ(FallsOnMoment(D("2012-05-04")), D("2012-05-04") + last);
}

TEST(PlaceCycleDates, DailyAndWeekly) {
    const DateValue wed = D("2010-03-10");
    EXPECT_EQ(PlaceCycleDates("√", "", wed + 0.4), (Window{wed, wed}));
    EXPECT_EQ(PlaceCycleDates("3", "", wed), (Window{wed, wed}));
    EXPECT_EQ(PlaceCycleDates("", "三", wed), (Window{wed, wed}));
    EXPECT_EQ(PlaceCycleDates("", "五", wed), (Window{wed + 2, wed + 2}));
    EXPECT_EQ(PlaceCycleDates("", "二", wed), (Window{wed + 6, wed + 6}));
    EXPECT_EQ(PlaceCycleDates("", "15", wed), (Window{wed + 6, wed + 6}));
    EXPECT_FALSE(PlaceCycleDates("", "", wed));
    EXPECT_FALSE(PlaceCycleDates(" ", "  ", wed));
}

TEST(EveryNDays, Values) {
    EXPECT_EQ(EveryNDays("√"), 1);
    EXPECT_EQ(EveryNDays("2"), 2);
    EXPECT_EQ(EveryNDays("99"), 99);
    for (const char* bad : {"", "1", "0", "100", "-2", "abc", "√√"}) EXPECT_FALSE(EveryNDays(bad));
}

}  // namespace
}  // namespace quillet
