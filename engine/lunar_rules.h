// What a lunar yearly or monthly record means and where its window goes. A record means the
// lunar month and day it was stored on: a day of a leap month, or a 三十 that a 29-day month has
// moved to 廿九, is remembered through every roll (as the record's lunar choice once the roll
// moves it; the days its window was made with carry it between the rolls of one pass, and in
// files of the last version), so that where the window goes depends only on the record and the
// day asked, never on the rolls before. The user's choices for leap months and missing 30ths
// are parameters here; a record without a stored choice takes the defaults.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "calendar/lunar_year_list.h"
#include "data/schedule_record.h"

namespace quillet {

// Which months of a year a lunar yearly record falls in.
enum class LunarLeapChoice : uint8_t {
    kFromStoredDay,     // the default: kOrdinaryMonth, or kLeapElseOrdinary for a leap month's day
    kOrdinaryMonth,     // 正月份: the ordinary month only
    kLeapElseOrdinary,  // 闰月（无闰月的年份在正月份）
    kBoth,  // 两个都提醒: the ordinary month and, where the year has it, the leap month
};

// A 30th in a month of 29 days.
enum class LunarMissingDay : uint8_t {
    kLastDay,  // 提前到廿九: the month's last day (the default), so a 三十 or 除夕 comes every year
    kSkip,  // 这一年跳过
};

struct LunarChoice {
    LunarLeapChoice leap = LunarLeapChoice::kFromStoredDay;
    LunarMissingDay missing = LunarMissingDay::kLastDay;
    // The record means the 30th (kept with a chosen leap month: RecordLunarChoice::thirtieth).
    bool thirtieth = false;
    friend bool operator==(const LunarChoice&, const LunarChoice&) = default;
};

// The engine's choice for a record's stored one (the defaults without one). A stored choice
// carries the record's meaning beyond its window's end, so the days the window was made with
// are not read then.
LunarChoice LunarChoiceOf(const std::optional<RecordLunarChoice>& stored);

// The lunar date a record means: month 1..12 (for a monthly record only the day counts), day
// 1..30, and whether it was stored on a leap month.
struct LunarMeaning {
    int month = 0;
    int day = 0;
    bool leap = false;
    friend bool operator==(const LunarMeaning&, const LunarMeaning&) = default;
};

inline constexpr int32_t kLunarForever = std::numeric_limits<int32_t>::max() / 2;

// The meaning of a record whose window ends on end, given the days its window was made with:
// for a lunar record these are its lunar month (13..24 for a leap month) and day, taken when
// they fit the window (its end is on that month and day, or on the last day of a short month
// for a 三十, or on the ordinary month for a leap month's day); otherwise, and for days kept
// by an older program, the window's end itself. Nothing when the end has no lunar date.
std::optional<LunarMeaning> LunarMeaningOf(DateValue end, MadeDays made, LunarChoice choice,
                                           const LunarYearList& lunar, bool monthly);
// The days to keep for a lunar record's meaning.
MadeDays LunarMadeDays(const LunarMeaning& meaning);
// The meaning such days give (month 13..24 a leap month), or nothing for days of no lunar date.
std::optional<LunarMeaning> LunarMeaningOfDays(MadeDays days);
// The choice a record without a stored one keeps when its window leaves the day it was stored
// on: the choice that meaning (a leap month's day, a 30th) takes by default, or nothing when
// the window's end says it anyway.
std::optional<RecordLunarChoice> LunarChoiceToKeep(const LunarMeaning& meaning, bool monthly);
// The days to keep for a stored lunar record's window (start to end) and made days: LunarMadeDays
// of LunarMeaningOf, or made itself when the end has no lunar date. Days that are the window's
// own days of the month (what a record without kept days has, and what a file keeps for it)
// are no lunar month and day: the window's end says what the record means. The rolls are given
// these days, and keep them through the moves.
MadeDays LunarMadeDaysOf(DateValue start, DateValue end, MadeDays made, LunarChoice choice,
                         const LunarYearList& lunar, bool monthly);

// The end day of the window a lunar yearly record of the given span (end - start, in days)
// takes on day x: the occurrence of x's lunar year, or the next year's when x already lies in
// that one's window (a window across the New Year keeps its days before New Year); with both
// months, the ordinary month's until the day after it, then the leap month's. Nothing when x
// has no lunar date or its year has no occurrence (the window stays).
std::optional<int32_t> LunarYearlyEnd(const LunarMeaning& meaning, LunarChoice choice, int32_t span,
                                      int32_t x, const LunarYearList& lunar);
// The end day of a lunar monthly record's window on day x: the first occurrence on or after x,
// in every month, leap months too. Nothing when x has no lunar date.
std::optional<int32_t> LunarMonthlyEnd(const LunarMeaning& meaning, LunarChoice choice, int32_t x,
                                       const LunarYearList& lunar);

// After a roll at x left the window ending on end: the last day y >= x such that the rolls at
// x + 1 ... y give the same end (x when that is not known; kLunarForever for ever).
int32_t LunarYearlyStableUntil(const LunarMeaning& meaning, LunarChoice choice, int32_t span,
                               int32_t end, int32_t x, const LunarYearList& lunar);
int32_t LunarMonthlyStableUntil(const LunarMeaning& meaning, LunarChoice choice, int32_t end,
                                int32_t x, const LunarYearList& lunar);

}  // namespace quillet
