#include "engine/lunar_rules.h"

#include <algorithm>
#include <cmath>

#include "core/date_text.h"

namespace quillet {
namespace {

struct MonthSpan {
    int32_t start = 0;
    int length = 0;
};

// A lunar month's length from its first day: its 30th day, when there is one, is day 30 (a day
// past the list's end means the list's last month is one of 29 days).
int MonthLength(const LunarYearList& lunar, int32_t start) {
    const auto last = lunar.Lookup(start + 29);
    return last && last->day == 30 ? 30 : 29;
}

// The lunar month (year, month, leap) found from a day near it: each step jumps by the
// difference of month numbers (a leap month between makes it fall one month short, the next
// step mends that).
std::optional<MonthSpan> FindLunarMonth(const LunarYearList& lunar, int32_t near, int year,
                                        int month, bool leap) {
    int32_t d = near;
    for (int step = 0; step < 8; ++step) {
        const auto at = lunar.Lookup(d);
        if (!at) return std::nullopt;
        const int32_t start = d - (at->day - 1);
        if (at->year == year && at->month == month && at->leap == leap)
            return MonthSpan{start, MonthLength(lunar, start)};
        const int diff = (year - at->year) * 12 + (month - at->month);
        if (diff == 0) {
            if (at->leap) {
                d = start - 1;  // the ordinary month comes just before its leap month
                continue;
            }
            // A leap month comes straight after its ordinary month, or the year has none.
            const int32_t following = start + MonthLength(lunar, start);
            const auto f = lunar.Lookup(following);
            if (f && f->year == year && f->month == month && f->leap)
                return MonthSpan{following, MonthLength(lunar, following)};
            return std::nullopt;
        }
        d = start + 14 + static_cast<int32_t>(std::lround(diff * 29.530589));
    }
    return std::nullopt;
}

LunarLeapChoice Effective(const LunarMeaning& m, LunarChoice choice) {
    if (choice.leap != LunarLeapChoice::kFromStoredDay) return choice.leap;
    return m.leap ? LunarLeapChoice::kLeapElseOrdinary : LunarLeapChoice::kOrdinaryMonth;
}

// The day of the record's lunar day in a month, or nothing when the month is too short and the
// year is skipped.
std::optional<int32_t> DayInMonth(const LunarMeaning& m, LunarChoice choice, MonthSpan month) {
    if (m.day <= month.length) return month.start + m.day - 1;
    if (choice.missing == LunarMissingDay::kLastDay) return month.start + month.length - 1;
    return std::nullopt;
}

// The end days of a lunar yearly record's occurrences in a lunar year, ascending.
struct YearOccurrences {
    int32_t day[2] = {0, 0};
    int count = 0;
    void add(std::optional<int32_t> d) {
        if (d) day[count++] = *d;
    }
};

YearOccurrences InYear(const LunarMeaning& m, LunarChoice choice, int year, int32_t near,
                       const LunarYearList& lunar) {
    YearOccurrences o;
    const auto ordinary = FindLunarMonth(lunar, near, year, m.month, false);
    if (!ordinary) return o;
    auto leapMonth = [&]() -> std::optional<MonthSpan> {
        const int32_t following = ordinary->start + ordinary->length;
        const auto f = lunar.Lookup(following);
        if (f && f->year == year && f->month == m.month && f->leap)
            return MonthSpan{following, MonthLength(lunar, following)};
        return std::nullopt;
    };
    switch (Effective(m, choice)) {
        case LunarLeapChoice::kFromStoredDay:
        case LunarLeapChoice::kOrdinaryMonth:
            o.add(DayInMonth(m, choice, *ordinary));
            break;
        case LunarLeapChoice::kLeapElseOrdinary: {
            const auto leap = leapMonth();
            o.add(DayInMonth(m, choice, leap ? *leap : *ordinary));
            break;
        }
        case LunarLeapChoice::kBoth: {
            o.add(DayInMonth(m, choice, *ordinary));
            if (const auto leap = leapMonth()) o.add(DayInMonth(m, choice, *leap));
            break;
        }
    }
    return o;
}

// For a day without a lunar date: the last day up to which the days after x have none either.
int32_t OutsideTheList(int32_t next, int32_t x, const LunarYearList& lunar) {
    if (next > lunar.lastDay()) return kLunarForever;
    return std::max(x, static_cast<int32_t>(lunar.firstDay()) - 1);
}

}  // namespace

LunarChoice LunarChoiceOf(const std::optional<RecordLunarChoice>& stored) {
    if (!stored) return {};
    LunarChoice c;
    switch (stored->leap) {
        case LeapMonthChoice::OrdinaryOnly:
            c.leap = LunarLeapChoice::kOrdinaryMonth;
            break;
        case LeapMonthChoice::LeapElseOrdinary:
            c.leap = LunarLeapChoice::kLeapElseOrdinary;
            break;
        case LeapMonthChoice::Both:
            c.leap = LunarLeapChoice::kBoth;
            break;
    }
    c.missing = stored->missing == MissingDayChoice::SkipYear ? LunarMissingDay::kSkip
                                                              : LunarMissingDay::kLastDay;
    c.thirtieth = stored->thirtieth;
    return c;
}

std::optional<LunarMeaning> LunarMeaningOfDays(MadeDays days) {
    if (days.start < 1 || days.start > 24 || days.end < 1 || days.end > 30) return std::nullopt;
    return LunarMeaning{(days.start - 1) % 12 + 1, days.end, days.start > 12};
}

std::optional<RecordLunarChoice> LunarChoiceToKeep(const LunarMeaning& meaning, bool monthly) {
    const bool leap = meaning.leap && !monthly;
    if (!leap && meaning.day != 30) return std::nullopt;
    return RecordLunarChoice{
        leap ? LeapMonthChoice::LeapElseOrdinary : LeapMonthChoice::OrdinaryOnly,
        MissingDayChoice::LastDay, meaning.day == 30};
}

std::optional<LunarMeaning> LunarMeaningOf(DateValue end, MadeDays made, LunarChoice choice,
                                           const LunarYearList& lunar, bool monthly) {
    const auto e = lunar.Lookup(end);
    if (!e) return std::nullopt;
    LunarMeaning m{e->month, e->day, e->leap};
    if (choice.leap != LunarLeapChoice::kFromStoredDay) {
        // A stored choice: the window's month (the leap month chosen by the choice itself) and
        // day, the 30th also on a short month's last day.
        const int32_t endDay = static_cast<int32_t>(std::floor(end));
        if (choice.thirtieth &&
            (e->day == 30 || (e->day == 29 && MonthLength(lunar, endDay - 28) == 29)))
            m.day = 30;
        return m;
    }
    if (made.start < 1 || made.start > 24 || made.end < 1 || made.end > 30) return m;
    const int month = (made.start - 1) % 12 + 1;
    const bool leap = made.start > 12;
    const int32_t endDay = static_cast<int32_t>(std::floor(end));
    const bool dayFits =
        made.end == e->day || (choice.missing == LunarMissingDay::kLastDay && made.end == 30 &&
                               e->day == 29 && MonthLength(lunar, endDay - 28) == 29);
    if (!dayFits) return m;
    if (monthly) {
        m.day = made.end;
        return m;
    }
    // A leap month's day stands on the ordinary month in years without that leap month (or,
    // with both months chosen, in its ordinary month); an ordinary one never on a leap month.
    if (month != e->month || (e->leap && !leap)) return m;
    return LunarMeaning{month, made.end, leap};
}

MadeDays LunarMadeDays(const LunarMeaning& meaning) {
    return MadeDays{meaning.month + (meaning.leap ? 12 : 0), meaning.day};
}

MadeDays LunarMadeDaysOf(DateValue start, DateValue end, MadeDays made, LunarChoice choice,
                         const LunarYearList& lunar, bool monthly) {
    const bool own = std::isfinite(start) && std::isfinite(end) && std::fabs(start) < 1e7 &&
                     std::fabs(end) < 1e7 &&
                     made == MadeDays{DecodeDate(start).day, DecodeDate(end).day};
    const auto m = LunarMeaningOf(end, own ? MadeDays{} : made, choice, lunar, monthly);
    return m ? LunarMadeDays(*m) : made;
}

std::optional<int32_t> LunarYearlyEnd(const LunarMeaning& meaning, LunarChoice choice, int32_t span,
                                      int32_t x, const LunarYearList& lunar) {
    const auto xl = lunar.Lookup(x);
    if (!xl) return std::nullopt;
    // The next year's window can hold x only when it reaches back to x: its end lies at least
    // at the next New Year, which is (12 - month) months of 29 days and the rest of x's month
    // away, or more.
    const int32_t toNewYear = (12 - xl->month) * 29 + std::max(0, 29 - xl->day) + 1;
    if (span >= toNewYear) {
        const YearOccurrences next = InYear(meaning, choice, xl->year + 1, x, lunar);
        if (next.count && x >= next.day[0] - span) return next.day[0];
    }
    const YearOccurrences occ = InYear(meaning, choice, xl->year, x, lunar);
    if (!occ.count) return std::nullopt;
    for (int i = 0; i < occ.count; ++i)
        if (x <= occ.day[i] + 1) return occ.day[i];
    return occ.day[occ.count - 1];
}

std::optional<int32_t> LunarMonthlyEnd(const LunarMeaning& meaning, LunarChoice choice, int32_t x,
                                       const LunarYearList& lunar) {
    const auto xl = lunar.Lookup(x);
    if (!xl) return std::nullopt;
    int32_t start = x - (xl->day - 1);
    for (int k = 0; k < 4; ++k) {
        if (!lunar.Lookup(start)) return std::nullopt;
        const MonthSpan month{start, MonthLength(lunar, start)};
        if (const auto d = DayInMonth(meaning, choice, month); d && *d >= x) return d;
        start += month.length;
    }
    return std::nullopt;
}

int32_t LunarYearlyStableUntil(const LunarMeaning& meaning, LunarChoice choice, int32_t span,
                               int32_t end, int32_t x, const LunarYearList& lunar) {
    const int32_t next = x + 1;
    const auto nl = lunar.Lookup(next);
    if (!nl) return OutsideTheList(next, x, lunar);
    const auto target = LunarYearlyEnd(meaning, choice, span, next, lunar);
    if (!target || *target != end) return x;
    // The end changes only at the next New Year, on the first day of the next year's window
    // and, with both months, after the day that follows the ordinary month's occurrence.
    const auto newYear = FindLunarMonth(lunar, next, nl->year + 1, 1, false);
    int32_t until = newYear ? newYear->start - 1 : kLunarForever;
    const YearOccurrences following = InYear(meaning, choice, nl->year + 1, next, lunar);
    if (following.count && following.day[0] != end)
        until = std::min(until, following.day[0] - span - 1);
    const YearOccurrences occ = InYear(meaning, choice, nl->year, next, lunar);
    if (occ.count == 2 && occ.day[0] == end) until = std::min(until, occ.day[0] + 1);
    return std::max(x, until);
}

int32_t LunarMonthlyStableUntil(const LunarMeaning& meaning, LunarChoice choice, int32_t end,
                                int32_t x, const LunarYearList& lunar) {
    const int32_t next = x + 1;
    if (!lunar.Lookup(next)) return OutsideTheList(next, x, lunar);
    const auto target = LunarMonthlyEnd(meaning, choice, next, lunar);
    return target && *target == end ? end : x;
}

}  // namespace quillet
