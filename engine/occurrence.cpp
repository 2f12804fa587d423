#include "engine/occurrence.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/date_text.h"
#include "core/errors.h"
#include "core/gb18030.h"
#include "core/text.h"
#include "engine/holiday_rules.h"

namespace quillet {
namespace {

// The day range whose texts the base conversion reads back (four-digit years).
const double kFirstReadableDay = EncodeDate(1, 1, 1);
const double kLastReadableDay = EncodeDate(9999, 12, 31);
constexpr int kMaxListedDays = 999999;

struct Ymd {
    int y, m, d;
};

Ymd Parts(DateValue day) {
    const CivilDate c = DecodeDate(day);
    return {c.year, c.month, c.day};
}

// SafeEncodeDate takes 16-bit parts; refuse what would wrap instead of building a wrong day.
DateValue Build(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        throw ConversionError("date parts out of range");
    return SafeEncodeDate(static_cast<unsigned>(year), static_cast<unsigned>(month),
                          static_cast<unsigned>(day));
}

// Whole days between two dates: the truncated absolute difference.
int64_t WholeDaysBetween(DateValue a, DateValue b) {
    return static_cast<int64_t>(std::trunc(std::fabs(a - b)));
}

// 1 = Sunday ... 7 = Saturday for 日 一 二 三 四 五 六, 0 for anything else.
int WeekdayOfGlyph(std::string_view glyph) {
    static constexpr std::string_view kGlyphs[] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int i = 0; i < 7; ++i)
        if (glyph == kGlyphs[i]) return i + 1;
    return 0;
}

// The weekday set of a 每周 value as bits 1..7 (1 = Sunday).
unsigned WeekdaySet(std::string_view weekly) {
    auto days = [](int from, int to) {
        unsigned set = 0;
        for (int d = from; d <= to; ++d) set |= 1u << d;
        return set;
    };
    if (weekly == "15") return days(2, 6);               // Monday .. Friday
    if (weekly == "16") return days(2, 7);               // Monday .. Saturday
    if (weekly == "60") return days(7, 7) | days(1, 1);  // Saturday, Sunday
    const int single = WeekdayOfGlyph(weekly);
    return single ? 1u << single : 0u;
}

int ys_hsWeekday(int ordinal, int weekday, DateValue first) {
    const Ymd f = Parts(first);
    int count = 0;
    for (int j = 0; j <= 33; ++j) {
        const DateValue day = first + j;
        if (weekday != 0 && DayOfWeek(day) == weekday) ++count;
        if (count == ordinal) {
            const Ymd d = Parts(day);
            return d.y == f.y && d.m == f.m ? j : -1;
        }
    }
    return -1;
}

DateValue ParkingBase() {
    const std::string& sep = DateSep();
    return ParseDateLoose("2000" + sep + "01" + sep + "01", 0);
}

}  // namespace

std::optional<int> EveryNDays(std::string_view daily) {
    if (daily == "√") return 1;
    const std::optional<int> n = TryStrToInt(daily);
    if (!n || *n < 2 || *n > 99) return std::nullopt;
    return n;
}

WeekdayTag getzy(std::string_view content) {
    WeekdayTag tag;
    // Cheap test on the program's own text first; the rules count GBK bytes, so the reading
    // itself works on the GB18030 form.
    if (content.find("月第") == std::string_view::npos ||
        content.find("个】") == std::string_view::npos)
        return tag;
    const std::string bytes = EncodeGb18030(content);
    const std::string monthMark = EncodeGb18030("月第");
    const std::string ordinalMark = EncodeGb18030("个】");
    const size_t monthAt = bytes.find(monthMark);
    const size_t ordinalAt = bytes.find(ordinalMark);
    if (monthAt == std::string::npos || ordinalAt == std::string::npos) return tag;

    constexpr std::string_view kDigitList = "1,2,3,4,5,6,7,8,9,0";
    constexpr std::string_view kMonthList =
        "01,02,03,04,05,06,07,08,09,10,11,12,1,2,3,4,5,6,7,8,9,0,00";
    std::string month;
    for (size_t i = monthAt; i > 0 && month.size() < 2; --i) {
        const char c = bytes[i - 1];
        if (kDigitList.find(c) == std::string_view::npos) break;
        month.insert(month.begin(), c);
    }
    // The list also holds commas; a collected comma is no month number.
    if (!month.empty() && kMonthList.find(month) != std::string_view::npos) {
        if (const auto m = TryStrToInt(month); m && month.find(',') == std::string::npos)
            tag.month = *m;
    }
    if (ordinalAt > 0) {
        const char c = bytes[ordinalAt - 1];
        if (c >= '0' && c <= '9') tag.ordinal = c - '0';
    }
    return tag;
}

int ys_hs(int ordinal, std::string_view glyph, DateValue firstOfMonth) {
    return ys_hsWeekday(ordinal, WeekdayOfGlyph(glyph), DateOf(firstOfMonth));
}

std::vector<std::string> datelist(DateValue time, DateValue end, DateValue start) {
    std::vector<std::string> lines;
    if (!std::isfinite(start) || !std::isfinite(end)) return lines;
    const std::string timeText = FormatTimeText(time);
    const std::string& sep = DateSep();
    const DateValue last = DateOf(end);
    DateValue day = DateOf(start);
    do {
        lines.push_back(FormatDateSep(day, sep) + " " + timeText);
        day += 1;
    } while (day <= last && lines.size() < static_cast<size_t>(kMaxListedDays));
    return lines;
}

DateValue WholistTimeOfDay(DateValue time) {
    if (!std::isfinite(time)) return time;
    // The listed time text read back: whole seconds. (DecodeTime's milliseconds, cut to the
    // second and encoded again, in two lines: this runs for every record at every scan tick.)
    long long ms = std::llround((time - std::floor(time)) * 86400000.0);
    if (ms >= 86400000) ms = 0;
    return static_cast<double>(ms / 1000 * 1000) / 86400000.0;
}

int wholist(DateValue start, DateValue end, DateValue time, DateValue moment) {
    return WholistAtTimeOfDay(start, end, WholistTimeOfDay(time), moment);
}

int WholistAtTimeOfDay(DateValue start, DateValue end, DateValue timeOfDay, DateValue moment) {
    if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(timeOfDay) ||
        !std::isfinite(moment))
        return -1;
    const DateValue first = DateOf(start);
    const DateValue last = DateOf(end);
    // Number of listed days: the first always, then on to the end, at most 999,999.
    const double span = last - first;
    const int64_t count =
        span < 1 ? 1 : static_cast<int64_t>(std::min<double>(span + 1, kMaxListedDays));

    // Days outside years 1..9999 have texts the base conversion does not read: their moment
    // reads as 0. Split the index range into unreadable-low [0, lo), readable [lo, hi),
    // unreadable-high [hi, count).
    auto clampIndex = [count](double v) -> int64_t {
        if (v <= 0) return 0;
        if (v >= static_cast<double>(count)) return count;
        return static_cast<int64_t>(v);
    };
    const int64_t lo = clampIndex(kFirstReadableDay - first);
    const int64_t hi = std::max(lo, clampIndex(kLastReadableDay + 1 - first));
    auto holds = [moment](DateValue s) { return s <= moment && moment <= s + 1.0; };

    if (lo > 0 && holds(0)) return 0;
    if (lo < hi) {
        auto at = [&](int64_t i) { return (first + static_cast<double>(i)) + timeOfDay; };
        auto reaches = [&](int64_t i) { return moment <= at(i) + 1.0; };  // rises with i
        // The first index whose moment + 1 day reaches the given moment, found from its
        // estimate and settled by stepping (the estimate is off by at most a step or two).
        const double estimate = std::floor(moment - 1.0 - timeOfDay - first) - 1;
        int64_t i = estimate <= static_cast<double>(lo)   ? lo
                    : estimate >= static_cast<double>(hi) ? hi
                                                          : static_cast<int64_t>(estimate);
        while (i < hi && !reaches(i)) ++i;
        while (i > lo && reaches(i - 1)) --i;
        if (i < hi && at(i) <= moment) return static_cast<int>(i);
    }
    if (hi < count && holds(0)) return static_cast<int>(hi);
    return -1;
}

DateValue FallsOnMoment(DateValue day) {
    return ParseDateTimeLoose(FormatDateSep(day, DateSep()) + " 23:59:59", day);
}

bool FallsOn(Window window, DateValue time, DateValue day) {
    return wholist(window.start, window.end, time, FallsOnMoment(day)) != -1;
}

std::optional<Window> PlaceCycleDates(std::string_view daily, std::string_view weekly,
                                      DateValue today) {
    const DateValue day = DateOf(today);
    std::optional<Window> placed;
    if (!Trim(daily).empty()) placed = Window{day, day};
    if (!Trim(weekly).empty()) {
        DateValue start = day;
        for (int k = 1; k <= 6; ++k) {
            if (WeekdayGlyph(start) != weekly) start = day + k;
        }
        placed = Window{start, start};
    }
    return placed;
}

RollRule RuleOf(const RecurrenceFields& f) {
    // The rules in their order, each with its own comparison (exact or trimmed).
    if (f.yearly == "季") return RollRule::kQuarterly;
    if (Trim(f.yearly) == "农") return RollRule::kLunarYearly;
    if (Trim(f.monthly) == "农") return RollRule::kLunarMonthly;
    if (f.yearly == "√") return RollRule::kYearly;
    if (f.monthly == "√") return RollRule::kMonthly;
    if (f.daily == "√") return RollRule::kDaily;
    if (!f.daily.empty()) {
        if (const auto n = EveryNDays(f.daily); n && *n >= 2) return RollRule::kEveryN;
    }
    if (!f.weekly.empty()) {
        const WeekdayTag tag = getzy(f.content);
        const bool plain = tag.month == -1 || tag.ordinal == -1 ||
                           f.weekly.find('1') != std::string_view::npos ||
                           f.weekly.find('0') != std::string_view::npos;
        return plain ? RollRule::kWeekly : RollRule::kNthWeekday;
    }
    return RollRule::kNone;
}

std::optional<Window> RollWindow(Window window, const RecurrenceFields& f, DateValue target,
                                 const LunarYearList& lunar, RollRules rules) {
    // Values far outside the calendar (no date text reads as them) are left alone.
    auto sane = [](DateValue v) { return std::isfinite(v) && std::fabs(v) < 1e7; };
    if (!sane(window.start) || !sane(window.end) || !sane(target)) return std::nullopt;
    const DateValue x = DateOf(target);
    const Ymd xp = Parts(x);
    Window w{DateOf(window.start), DateOf(window.end)};
    bool moved = false;
    auto move = [&](DateValue start, DateValue end) {
        w = Window{start, end};
        moved = true;
    };

    // One rule reads the record, the first that applies.
    const RollRule rule = RuleOf(f);
    if (rule == RollRule::kNone) return std::nullopt;
    if (f.holidays == HolidayRule::NextWorkday) {
        // An occurrence on a day off just before x is still to come on the next working day:
        // the roll keeps the earliest one.
        RecurrenceFields own = f;
        own.holidays = HolidayRule::AsUsual;
        for (const int32_t s : DaysOffBefore(static_cast<int32_t>(x))) {
            const Window at = RollWindow(w, own, s, lunar, RollRules::kCatchUp).value_or(w);
            if (DateOf(at.start) != s) continue;
            if (at == w) return std::nullopt;
            return at;
        }
    }
    // A record that follows the arrangements has the occurrence of x's period, whatever its
    // stored window (the catch-up rules), so that every path gives the same days.
    const bool catchUp =
        rules == RollRules::kCatchUp || f.holidays != HolidayRule::AsUsual || f.workdays;

    // The days the window was made with; a short month only ever cuts them for its own stay.
    const int startDay = f.startDay > 0 ? f.startDay : Parts(w.start).d;
    const int endDay = f.endDay > 0 ? f.endDay : Parts(w.end).d;

    // 1. Quarterly: the window keeps its months' places in the quarter.
    if (rule == RollRule::kQuarterly) {
        const Ymd s = Parts(w.start), e = Parts(w.end);
        const int qs = (s.m - 1) / 3 + 1, qx = (xp.m - 1) / 3 + 1;
        if (qs == qx) {
            if (s.y != xp.y) move(Build(xp.y, s.m, startDay), Build(xp.y, e.m, endDay));
        } else {
            const int a = (qx - qs + 4) % 4;
            int sm = s.m + 3 * a;
            if (sm > 12) sm -= 12;
            const int em = sm + (e.m - s.m);
            move(Build(xp.y, sm, startDay), Build(xp.y, em, endDay));
        }
    }

    // 2. Lunar yearly and 3. lunar monthly: the record's lunar month and day (lunar_rules.h).
    // As written, rule 2 looked for the end date's lunar month and day around its Gregorian
    // day in x's year and rule 3 for the end date's day name from x on: a window across the
    // New Year lost its days before it, a record on a leap month's day went to whichever month
    // the last roll found, and a 三十 cut to 廿九 by a short month stayed there.
    if (rule == RollRule::kLunarYearly || rule == RollRule::kLunarMonthly) {
        const bool monthly = rule == RollRule::kLunarMonthly;
        const auto meaning =
            LunarMeaningOf(w.end, MadeDays{f.startDay, f.endDay}, f.lunar, lunar, monthly);
        if (meaning) {
            const auto span = static_cast<int32_t>(WholeDaysBetween(w.start, w.end));
            const auto day = static_cast<int32_t>(x);
            const std::optional<int32_t> found =
                monthly ? LunarMonthlyEnd(*meaning, f.lunar, day, lunar)
                        : LunarYearlyEnd(*meaning, f.lunar, span, day, lunar);
            if (found && *found != w.end) move(*found - static_cast<double>(span), *found);
        }
    }

    // 4. Yearly.
    if (rule == RollRule::kYearly) {
        const Ymd s = Parts(w.start), e = Parts(w.end);
        if (s.y != xp.y) move(Build(xp.y, s.m, startDay), Build(xp.y, e.m, endDay));
    }

    // 5. Monthly, on the days the record was made with, each cut to the month's last day where
    // the month is too short. As written, an end on the 28th or later meant the month's last
    // day: with only the window kept, that was the one way back to the 31st after a short
    // month, but it grew a 30th-31st window into the 28th-31st after February, and a one-day
    // record on the 28th or later into four days.
    if (rule == RollRule::kMonthly) {
        const Ymd s = Parts(w.start);
        if (s.m != xp.m || s.y != xp.y)
            move(Build(xp.y, xp.m, startDay), Build(xp.y, xp.m, endDay));
    }

    // 6. Daily. As written only the day of the month is compared, so a window exactly whole
    // months old would stay put on the day it should fire.
    if (rule == RollRule::kDaily) {
        const Ymd s = Parts(w.start);
        if (s.d != xp.d || (catchUp && w.start != x)) move(x, x);
    }

    // 7. Every N days, keeping the phase of the start date.
    if (rule == RollRule::kEveryN) {
        const std::optional<int> n = EveryNDays(f.daily);
        if (n && *n >= 2) {
            const int64_t d = WholeDaysBetween(x, w.start);
            if (d % *n == 0) {
                // x is an occurrence; as written the window stays wherever it is, which loses
                // the day's reminder when the stored window is N or more days old.
                if (catchUp && w.start != x) move(x, x);
            } else {
                DateValue t = x + 1;
                for (int k = 1; k <= *n; ++k) {
                    if (WholeDaysBetween(x + k, w.start) % *n == 0) {
                        t = x + k;
                        break;
                    }
                }
                // The whole date is compared: with month and day alone, a window lying whole
                // years back on the same month and day would stay there for good.
                if (t != w.start) move(t, t);
            }
        }
    }

    // 8. Weekly, with the n-th-weekday tag and parking.
    if (rule == RollRule::kWeekly || rule == RollRule::kNthWeekday) {
        const WeekdayTag tag = getzy(f.content);
        if (rule == RollRule::kWeekly && f.workdays) {
            // 法定工作日: the first official working day from x on.
            const DateValue day = FirstWorkdayFrom(static_cast<int32_t>(x));
            if (w.end != day || w.start != day) move(day, day);
        } else if (rule == RollRule::kWeekly) {
            const unsigned set = WeekdaySet(f.weekly);
            int j = 7;
            for (int k = 0; k <= 6 && set; ++k) {
                if (set & (1u << DayOfWeek(x + k))) {
                    j = k;
                    break;
                }
            }
            const bool single = set == 0 || (set & (set - 1)) == 0;
            if (single && j == 0) {
                // x is the weekday itself; as written an old week's window stays, so the
                // reminder of a record not rolled for a week or more never fires.
                if (catchUp && w.end != x) move(x, x);
            } else if (w.end != x + j) {
                move(x + j, x + j);
            }
        } else {
            const int weekday = DayOfWeek(w.start);
            const DateValue first = Build(xp.y, tag.month != 0 ? tag.month : xp.m, 1);
            const int p = ys_hsWeekday(tag.ordinal, weekday, first);
            if (p != -1) {
                if (w.end != first + p) move(first + p, first + p);
            } else {
                // That occurrence is not in the month: park the record in the past.
                const DateValue base = ParkingBase();
                for (int i = 0; i <= 7; ++i) {
                    if (DayOfWeek(base + i) == weekday) {
                        move(base + i, base + i);
                        break;
                    }
                }
            }
        }
    }

    if (!moved) return std::nullopt;
    return w;
}

unsigned WeekdayBits(std::string_view weekly) {
    return WeekdaySet(weekly);
}

DateValue NthWeekdayParkingBase() {
    return ParkingBase();
}

}  // namespace quillet
