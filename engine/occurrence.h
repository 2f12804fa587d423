// The occurrence rules of one record, free of any table: the roll of a record's window to the
// period a day calls for, the n-th-weekday tag reader, the window tests (wholist, falls-on,
// due) and the editor's first placement of daily and weekly windows.
//
// A periodic record stores only the window of its current period; rolling moves that window,
// and "does it fall on day d / is it due at moment m" are then plain tests on the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "core/date_value.h"
#include "data/record_rules.h"
#include "engine/lunar_rules.h"

namespace quillet {

// A record's window of days, both ends inclusive.
struct Window {
    DateValue start = 0;
    DateValue end = 0;
    friend bool operator==(const Window&, const Window&) = default;
};

// What the roll reads of a record besides its window.
struct RecurrenceFields {
    std::string_view yearly;   // 每年
    std::string_view monthly;  // 每月
    std::string_view daily;    // 每天
    std::string_view weekly;   // 每周
    std::string_view content;  // 内容, for the n-th-weekday tag
    // The days of the month the window was made with (ScheduleRecord::madeDays); the monthly,
    // quarterly and yearly rules build the new window from them, so that a window a short month
    // has cut comes back whole in a longer one. 0 takes the day from the window itself.
    // For a lunar record: its lunar month (13..24 for a leap month) and day (lunar_rules.h).
    int startDay = 0;
    int endDay = 0;
    // A lunar record's choices for leap months and missing 30ths.
    LunarChoice lunar{};
    // The record's holiday rule, and whether a weekly record is one of 法定工作日.
    HolidayRule holidays = HolidayRule::AsUsual;
    bool workdays = false;
};

// The rule of the record roll that reads a record. A record written by the editor satisfies
// one rule at most; one from an older or hand-edited file may satisfy several (每年 "季" with
// 每天 "5"): it is read by the first of them in the order of the rules, everywhere.
enum class RollRule : uint8_t {
    kNone,  // one-off, or recurrence values no rule reads: never moved
    kQuarterly,
    kLunarYearly,
    kLunarMonthly,
    kYearly,
    kMonthly,
    kDaily,
    kEveryN,
    kWeekly,      // plain weekly
    kNthWeekday,  // the n-th-weekday tag
};
RollRule RuleOf(const RecurrenceFields& fields);

// How the roll treats a window that a rule would leave in an old period.
//  - kPlain: the eight rules; the views roll their throw-away copy this way. (The every-N-days
//    rule compares the whole date of the next occurrence with the start, years included:
//    comparing only month and day would keep a window that lies whole years back.)
//  - kCatchUp: the same rules, except that a record whose target day is itself an occurrence
//    is brought to that day when its stored window lies elsewhere: days or weeks back (the
//    computer was off while its period changed) or ahead (a weekly record whose window the
//    editor put on a later week), which is what the views show on that day. The user's own
//    table is rolled this way so that no reminder is lost; after the views' warm-up rolls both
//    give the same windows on every shown day.
enum class RollRules { kPlain, kCatchUp };

// The window the record moves to when rolled to day x (a time of day in x is ignored), or
// nothing when the record stays. A parked n-th-weekday record counts as moved even when it
// already stood on its parking day. Throws ConversionError when a rule cannot build its dates
// (a year outside 1..9999).
std::optional<Window> RollWindow(Window window, const RecurrenceFields& fields, DateValue x,
                                 const LunarYearList& lunar, RollRules rules);

// The n-th-weekday tag "【MM月第N个】" of a record's text: month 0..12 (0 = every month) and
// ordinal 0..9, each -1 when absent or unreadable. Bytes are those of the GBK form.
struct WeekdayTag {
    int month = -1;
    int ordinal = -1;
    friend bool operator==(const WeekdayTag&, const WeekdayTag&) = default;
};
WeekdayTag getzy(std::string_view content);

// The offset (0..33) from firstOfMonth of the ordinal-th day whose weekday glyph is glyph, or -1
// when that day is not in firstOfMonth's month (or the glyph is none of 日 一 … 六).
int ys_hs(int ordinal, std::string_view glyph, DateValue firstOfMonth);

// One text per day from start to end inclusive (start always, at most 999,999): the date with
// DateSep, a blank and the time of day as hh:mm:ss. This is the listing wholist is defined by.
std::vector<std::string> datelist(DateValue time, DateValue end, DateValue start);

// The 0-based index of the first day D of the window (as datelist lists it) whose moment
// s = D + time satisfies s <= moment <= s + 1 day, else -1. Computed without listing the days, so
// a window of decades costs what a one-day window costs; gives exactly datelist's answer.
int wholist(DateValue start, DateValue end, DateValue time, DateValue moment);
// The time of day wholist lists for a record's time (the listed text read back: whole seconds),
// and wholist given that instead of the time, for a caller that asks with one time often.
DateValue WholistTimeOfDay(DateValue time);
int WholistAtTimeOfDay(DateValue start, DateValue end, DateValue timeOfDay, DateValue moment);

// The moment a day is tested at by the views: the day at 23:59:59, as read back from its text.
DateValue FallsOnMoment(DateValue day);
// After the roll to day: the record falls on that day.
bool FallsOn(Window window, DateValue time, DateValue day);
// The due test of the scan: some day of the window has its moment at most one day before now.
inline int DueIndex(Window window, DateValue time, DateValue now) {
    return wholist(window.start, window.end, time, now);
}

// The editor's placement of a daily or weekly record loaded or just added: both dates today for
// an every-N-days record; the first day from today whose weekday glyph equals 每周 for a weekly
// one (today + 6 for the codes 15, 16, 60). Nothing for other records.
std::optional<Window> PlaceCycleDates(std::string_view daily, std::string_view weekly,
                                      DateValue today);

// The every-N-days count of a 每天 value: 1 for "√", 2..99 for their decimal texts, nothing for
// anything else (such a record is not rolled by the every-N-days rule).
std::optional<int> EveryNDays(std::string_view daily);

// The weekday set of a plain weekly 每周 value as bits 1..7 (1 = Sunday): one glyph, or the
// sets 15, 16 and 60; 0 for any other text.
unsigned WeekdayBits(std::string_view weekly);
// The day from which a parked n-th-weekday record looks for its weekday (2000-01-01, read
// from its text as the rule does).
DateValue NthWeekdayParkingBase();

}  // namespace quillet
