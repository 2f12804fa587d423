#include "engine/compiled_record.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>
#include <string>
#include <system_error>
#include <thread>

#include "calendar/holidays.h"
#include "core/date_text.h"
#include "core/in_parts.h"
#include "core/text.h"
#include "engine/holiday_rules.h"
#include "engine/parts.h"
#include "engine/reminder_scan.h"
#include "engine/view_protocol.h"

namespace quillet {
namespace {

// --- civil dates on day numbers (days since 1899-12-30), in integers -------------------------

constexpr int32_t kUnixDay = 25569;  // 1970-01-01

struct Ymd {
    int y, m, d;
};

Ymd CivilOf(int32_t serial) {
    const int32_t z = serial - kUnixDay + 719468;
    const int32_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<uint32_t>(z - era * 146097);
    const uint32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const uint32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const uint32_t mp = (5 * doy + 2) / 153;
    const auto d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const auto m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {static_cast<int>(yoe) + era * 400 + (m <= 2), m, d};
}

int32_t SerialOf(int y, int m, int d) {
    y -= m <= 2;
    const int32_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<uint32_t>(y - era * 400);
    const uint32_t doy =
        (153 * static_cast<uint32_t>(m > 2 ? m - 3 : m + 9) + 2) / 5 + static_cast<uint32_t>(d) - 1;
    const uint32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int32_t>(doe) - 719468 + kUnixDay;
}

bool Leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysIn(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && Leap(y) ? 29 : kDays[m - 1];
}

// SafeEncodeDate of parts that are in range (month 1..12, day 1..31): a day past the month's
// end falls back to its last day.
int32_t Build(int y, int m, int d) {
    return SerialOf(y, m, std::min(d, DaysIn(y, m)));
}

// 1 = Sunday ... 7 = Saturday; day 0 (1899-12-30) was a Saturday.
int Weekday(int32_t serial) {
    return ((serial % 7) + 13) % 7 + 1;
}

int32_t LastOfMonth(int y, int m) {
    return SerialOf(y, m, DaysIn(y, m));
}

// ys_hs on day numbers: the offset of the ordinal-th day with the weekday from first, or -1.
int YsHs(int ordinal, int weekday, int32_t first) {
    if (ordinal == 0) return Weekday(first) != weekday ? 0 : -1;
    const int j = (weekday - Weekday(first) + 7) % 7 + 7 * (ordinal - 1);
    if (j > 33) return -1;
    const Ymd f = CivilOf(first);
    return j < DaysIn(f.y, f.m) ? j : -1;
}

int32_t ParkingDay(int weekday) {
    // The base is read from a date text with the current DateSep; learnt once per separator.
    thread_local std::string sep;
    thread_local int32_t base = 0;
    if (sep.empty() || sep != DateSep()) {
        sep = DateSep();
        base = static_cast<int32_t>(std::floor(NthWeekdayParkingBase()));
    }
    for (int i = 0; i <= 7; ++i)
        if (Weekday(base + i) == weekday) return base + i;
    return base;
}

bool IsWholeSecondsUpTo(DateValue time, int lastSecond) {
    const double seconds = time * 86400.0;
    const double whole = std::round(seconds);
    return std::fabs(seconds - whole) < 1e-6 && whole >= 0 && whole <= lastSecond;
}

const int32_t kFirstTarget = SerialOf(3, 1, 1);
const int32_t kLastTarget = SerialOf(9997, 12, 31);
const int32_t kFirstWindowDay = SerialOf(2, 1, 1);
const int32_t kLastWindowDay = SerialOf(9998, 12, 31);

}  // namespace

bool IsCompiledTarget(int64_t day) {
    return day >= kFirstTarget && day <= kLastTarget;
}

bool IsCompiledWindowDay(DateValue day) {
    return std::isfinite(day) && day == std::floor(day) && day >= kFirstWindowDay &&
           day <= kLastWindowDay;
}

CompiledRecord CompileRecord(const ScheduleRecord& r) {
    CompiledRecord c;
    const std::string& yearly = r.text(Field::Yearly);
    const std::string& monthly = r.text(Field::Monthly);
    const std::string& daily = r.text(Field::Daily);
    const std::string& weekly = r.text(Field::Weekly);

    // The rule of the record roll, and what it reads decoded.
    const RecurrenceFields fields{yearly, monthly, daily, weekly, r.text(Field::Content)};
    c.kind = RuleOf(fields);
    if (c.kind == RuleKind::kEveryN) c.n = static_cast<uint8_t>(*EveryNDays(daily));
    if (c.kind == RuleKind::kNthWeekday) {
        const WeekdayTag tag = getzy(r.text(Field::Content));
        c.tagMonth = static_cast<int8_t>(tag.month);
        c.n = static_cast<uint8_t>(tag.ordinal);
    }
    if (c.kind == RuleKind::kWeekly) c.weekdays = static_cast<uint8_t>(WeekdayBits(weekly));
    if (r.text(Field::Active).empty()) c.filterClass |= kClassStopped;
    const bool multiDay = yearly == kMark || yearly == kQuarterly || yearly == kLunar ||
                          monthly == kLunar || monthly == kMark ||
                          (!daily.empty() && daily != kMark) || !weekly.empty();
    if (multiDay) c.filterClass |= kClassMultiDay;
    if (daily == kMark) c.filterClass |= kClassSingleDay;

    const std::string& active = r.text(Field::Active);
    c.active = active == kActiveOn        ? CompiledRecord::Active::kOn
               : active == kActiveExpired ? CompiledRecord::Active::kExpired
                                          : CompiledRecord::Active::kOther;
    c.paused = active == kActivePaused;
    c.periodic = r.isPeriodic();
    c.exact = r.text(Field::Exact) == kMark;
    c.timeUnreadable = r.timeUnreadable();
    if (const auto v = r.date(Field::StartDate)) c.start = *v;
    if (const auto v = r.date(Field::EndDate)) c.end = *v;
    if (const auto v = r.date(Field::RemindedAt)) {
        c.reminded = *v;
        c.remindedEmpty = false;
    }
    c.time = TimeOfRecord(r);
    c.wholistTime = WholistTimeOfDay(c.time);
    if (r.text(Field::Exact) == kMark) {
        try {
            c.clockNumber = ClockNumber(NormalizeClockText(r.asText(Field::Time)));
        } catch (const std::exception&) {
            // Left empty: the scan passes the record over, as the conversion error did.
        }
    }
    c.lunarChoice = LunarChoiceOf(r.rules().lunar);
    const MadeDays made = r.madeDays();
    c.madeStart = static_cast<uint8_t>(made.start);
    c.madeEnd = static_cast<uint8_t>(made.end);
    c.plainTime = IsWholeSecondsUpTo(c.time, 86398);
    c.startEmpty = r.isEmpty(Field::StartDate);
    c.endEmpty = r.isEmpty(Field::EndDate);
    c.hasExceptions = !r.rules().exceptions.empty();
    c.holidays = r.rules().holidays;
    c.workdays = r.rules().officialWorkdays && c.kind == RuleKind::kWeekly;
    return c;
}

const std::vector<CompiledRecord>& CompiledSchedule::sync(const ScheduleTable& table) {
    // Nothing in the table changed since the last sync (of this table or an equal copy).
    if (seen_ != 0 && seen_ == table.lastChange() && records_.size() == table.recordCount())
        return records_;
    seen_ = table.lastChange();
    const size_t count = table.recordCount();
    const bool firstSync = records_.empty();
    records_.reserve(count);
    records_.resize(count);
    stamps_.resize(count, 0);
    for (DayAnswers& a : dayAnswers_) a.answers.resize(count, -1);
    // A table seen for the first time (a start, a load) is compiled in parts on threads of
    // their own: each writes its own records, and compiling reads nothing shared that changes.
    auto partsFor = [](size_t n) { return PartsFor(n); };
    if (firstSync) {
        // Every record, without looking for the changed ones first.
        try {
            InParts(partsFor(count), count, [&](size_t, size_t from, size_t to) {
                for (size_t i = from; i < to; ++i) {
                    stamps_[i] = table.changeStamp(i);
                    records_[i] = CompileRecord(table.record(i));
                }
            });
        } catch (...) {
            seen_ = 0;
            std::fill(stamps_.begin(), stamps_.end(), 0);
            throw;
        }
        return records_;
    }
    std::vector<uint32_t> changed;
    for (size_t i = 0; i < count; ++i) {
        if (stamps_[i] == table.changeStamp(i)) continue;
        changed.push_back(static_cast<uint32_t>(i));
        stamps_[i] = table.changeStamp(i);
        for (DayAnswers& a : dayAnswers_) a.answers[i] = -1;
    }
    try {
        InParts(partsFor(changed.size()), changed.size(), [&](size_t, size_t from, size_t to) {
            for (size_t j = from; j < to; ++j)
                records_[changed[j]] = CompileRecord(table.record(changed[j]));
        });
    } catch (...) {
        // Compiled again at the next sync.
        seen_ = 0;
        for (const uint32_t i : changed) stamps_[i] = 0;
        throw;
    }
    return records_;
}

int8_t& CompiledSchedule::dayAnswer(DayQuestion question, size_t index, int64_t day,
                                    const LunarYearList& lunar, RollRules rules) {
    DayAnswers& a = dayAnswers_[static_cast<size_t>(question)];
    const char sep = DateSep().empty() ? 0 : DateSep()[0];
    const uint64_t holidays = HolidaysInForce().version();
    if (day != a.day || rules != a.rules || &lunar != a.lunar || sep != a.sep ||
        holidays != a.holidays) {
        a.day = day;
        a.rules = rules;
        a.lunar = &lunar;
        a.sep = sep;
        a.holidays = holidays;
        std::fill(a.answers.begin(), a.answers.end(), -1);
    }
    return a.answers[index];
}

bool CompiledSchedule::rollStays(size_t index, int64_t x, const LunarYearList& lunar,
                                 RollRules rules) {
    int8_t& known = dayAnswer(DayQuestion::kRollStays, index, x, lunar, rules);
    if (known < 0) known = CompiledRollStays(records_[index], x, lunar, rules) ? 1 : 0;
    return known == 1;
}

CompiledSchedule& SharedCompiledSchedule() {
    static CompiledSchedule shared;
    return shared;
}

bool CompiledRollReaches(const CompiledRecord& c, int64_t x) {
    return IsCompiledTarget(x) && !c.startEmpty && !c.endEmpty && IsCompiledWindowDay(c.start) &&
           IsCompiledWindowDay(c.end);
}

bool CompiledRollStays(const CompiledRecord& c, int64_t x, const LunarYearList& lunar,
                       RollRules rules) {
    if (c.kind == RuleKind::kNone) return true;  // no rule reads such a record
    if (!CompiledRollReaches(c, x)) return false;
    DayWindow w{static_cast<int32_t>(c.start), static_cast<int32_t>(c.end)};
    // Whether a rule moves the window depends on the made days only for a lunar record (its
    // leap month or 三十), but where to for the others too.
    return RollCompiled(c, w, static_cast<int32_t>(x), lunar, rules, StoredDaysToKeep(c, lunar)) ==
           RollOutcome::kStay;
}

RollOutcome RollCompiled(const CompiledRecord& c, DayWindow& w, int32_t x,
                         const LunarYearList& lunar, RollRules rules, MadeDays days) {
    // A record that follows the arrangements has the occurrence of x's period, whatever its
    // stored window (the catch-up rules), so that every path gives the same days.
    const bool catchUp =
        rules == RollRules::kCatchUp || c.holidays != HolidayRule::AsUsual || c.workdays;
    // The days the window was made with (0: the window's own), for the rules that build it
    // from its months.
    auto startDay = [&] { return days.start > 0 ? days.start : CivilOf(w.start).d; };
    auto endDay = [&] { return days.end > 0 ? days.end : CivilOf(w.end).d; };
    auto move = [&w](int32_t start, int32_t end) {
        w = DayWindow{start, end};
        return RollOutcome::kMove;
    };
    if (c.kind != RuleKind::kNone && c.holidays == HolidayRule::NextWorkday) {
        // An occurrence on a day off just before x is still to come on the next working day:
        // the roll keeps the earliest one.
        CompiledRecord own = c;
        own.holidays = HolidayRule::AsUsual;
        for (const int32_t s : DaysOffBefore(x)) {
            DayWindow at = w;
            if (RollCompiled(own, at, s, lunar, RollRules::kCatchUp, days) == RollOutcome::kFail)
                return RollOutcome::kFail;
            if (at.start != s) continue;
            if (at == w) return RollOutcome::kStay;
            return move(at.start, at.end);
        }
    }
    if (c.kind == RuleKind::kWeekly && c.workdays) {
        // 法定工作日: the first official working day from x on.
        const int32_t day = FirstWorkdayFrom(x);
        return w.start == day && w.end == day ? RollOutcome::kStay : move(day, day);
    }
    switch (c.kind) {
        case RuleKind::kNone:
            return RollOutcome::kStay;

        case RuleKind::kQuarterly: {
            const Ymd s = CivilOf(w.start), e = CivilOf(w.end), xp = CivilOf(x);
            const int qs = (s.m - 1) / 3 + 1, qx = (xp.m - 1) / 3 + 1;
            const int sd = startDay(), ed = endDay();
            if (qs == qx) {
                if (s.y != xp.y) return move(Build(xp.y, s.m, sd), Build(xp.y, e.m, ed));
                return RollOutcome::kStay;
            }
            int sm = s.m + 3 * ((qx - qs + 4) % 4);
            if (sm > 12) sm -= 12;
            const int em = sm + (e.m - s.m);
            if (em < 1 || em > 12) return RollOutcome::kFail;
            return move(Build(xp.y, sm, sd), Build(xp.y, em, ed));
        }

        case RuleKind::kLunarYearly:
        case RuleKind::kLunarMonthly: {
            const bool monthly = c.kind == RuleKind::kLunarMonthly;
            const auto meaning = LunarMeaningOf(w.end, days, c.lunarChoice, lunar, monthly);
            if (!meaning) return RollOutcome::kStay;
            const int32_t span = std::abs(w.start - w.end);
            const std::optional<int32_t> found =
                monthly ? LunarMonthlyEnd(*meaning, c.lunarChoice, x, lunar)
                        : LunarYearlyEnd(*meaning, c.lunarChoice, span, x, lunar);
            if (!found || *found == w.end) return RollOutcome::kStay;
            return move(*found - span, *found);
        }

        case RuleKind::kYearly: {
            const Ymd s = CivilOf(w.start), e = CivilOf(w.end), xp = CivilOf(x);
            if (s.y != xp.y) return move(Build(xp.y, s.m, startDay()), Build(xp.y, e.m, endDay()));
            return RollOutcome::kStay;
        }

        case RuleKind::kMonthly: {
            const Ymd s = CivilOf(w.start), xp = CivilOf(x);
            if (s.m == xp.m && s.y == xp.y) return RollOutcome::kStay;
            return move(Build(xp.y, xp.m, startDay()), Build(xp.y, xp.m, endDay()));
        }

        case RuleKind::kDaily:
            // Two days in a row never share their day of the month.
            if (w.start == x) return RollOutcome::kStay;
            if (w.start == x - 1 || catchUp || CivilOf(w.start).d != CivilOf(x).d)
                return move(x, x);
            return RollOutcome::kStay;

        case RuleKind::kEveryN: {
            const int n = c.n;
            if (std::abs(x - w.start) % n == 0) {
                if (catchUp && w.start != x) return move(x, x);
                return RollOutcome::kStay;
            }
            int32_t t = x + 1;
            for (int k = 1; k <= n; ++k) {
                if (std::abs(x + k - w.start) % n == 0) {
                    t = x + k;
                    break;
                }
            }
            if (t != w.start) return move(t, t);
            return RollOutcome::kStay;
        }

        case RuleKind::kWeekly: {
            const unsigned set = c.weekdays;
            int j = 7;
            for (int k = 0; k <= 6 && set; ++k) {
                if (set & (1u << Weekday(x + k))) {
                    j = k;
                    break;
                }
            }
            const bool single = set == 0 || (set & (set - 1)) == 0;
            if (single && j == 0) {
                if (catchUp && w.end != x) return move(x, x);
                return RollOutcome::kStay;
            }
            if (w.end != x + j) return move(x + j, x + j);
            return RollOutcome::kStay;
        }

        case RuleKind::kNthWeekday: {
            const int weekday = Weekday(w.start);
            const Ymd xp = CivilOf(x);
            const int32_t first = SerialOf(xp.y, c.tagMonth != 0 ? c.tagMonth : xp.m, 1);
            const int p = YsHs(c.n, weekday, first);
            if (p != -1) {
                if (w.end != first + p) return move(first + p, first + p);
                return RollOutcome::kStay;
            }
            const int32_t parked = ParkingDay(weekday);
            return move(parked, parked);
        }
    }
    return RollOutcome::kStay;
}

int32_t StableUntil(const CompiledRecord& c, DayWindow w, int32_t x, const LunarYearList& lunar,
                    MadeDays days) {
    constexpr int32_t kForever = std::numeric_limits<int32_t>::max() / 2;
    const int32_t next = x + 1;
    // The arrangements decide from day to day.
    if (c.kind != RuleKind::kNone && (c.workdays || c.holidays != HolidayRule::AsUsual)) return x;
    switch (c.kind) {
        case RuleKind::kNone:
            return kForever;

        case RuleKind::kQuarterly: {
            // Left alone while the day is in the start's quarter of the start's year.
            const Ymd s = CivilOf(w.start);
            const int q = (s.m - 1) / 3;
            const int32_t begin = SerialOf(s.y, 3 * q + 1, 1);
            const int32_t end = LastOfMonth(s.y, 3 * q + 3);
            return next >= begin && next <= end ? end : x;
        }

        case RuleKind::kLunarYearly:
        case RuleKind::kLunarMonthly: {
            const bool monthly = c.kind == RuleKind::kLunarMonthly;
            // A window without a lunar date is never moved.
            const auto meaning = LunarMeaningOf(w.end, days, c.lunarChoice, lunar, monthly);
            if (!meaning) return kForever;
            if (monthly) return LunarMonthlyStableUntil(*meaning, c.lunarChoice, w.end, x, lunar);
            return LunarYearlyStableUntil(*meaning, c.lunarChoice, std::abs(w.start - w.end), w.end,
                                          x, lunar);
        }

        case RuleKind::kYearly: {
            const Ymd s = CivilOf(w.start);
            return CivilOf(next).y == s.y ? SerialOf(s.y, 12, 31) : x;
        }

        case RuleKind::kMonthly: {
            const Ymd s = CivilOf(w.start), n = CivilOf(next);
            return n.y == s.y && n.m == s.m ? LastOfMonth(s.y, s.m) : x;
        }

        case RuleKind::kDaily:
            if (w.start == x) return x;  // the next day's day of the month differs
            return CivilOf(next).d == CivilOf(w.start).d ? next : x;

        case RuleKind::kEveryN:
            // The next occurrence of the start's phase is the start itself.
            return next <= w.start && next > w.start - c.n ? w.start : x;

        case RuleKind::kWeekly: {
            const unsigned set = c.weekdays;
            if (set == 0) return x;
            // Until the end date, when it is the first day of the set from the next day on.
            if (w.end >= next && w.end - next <= 6 && (set & (1u << Weekday(w.end)))) {
                bool first = true;
                for (int32_t d = next; d < w.end && first; ++d) first = !(set & (1u << Weekday(d)));
                if (first) return w.end;
            }
            // A single weekday's own day leaves any window.
            const bool single = (set & (set - 1)) == 0;
            if (single && (set & (1u << Weekday(next)))) return next;
            return x;
        }

        case RuleKind::kNthWeekday: {
            // The month (or the year, for a tag naming a month) of the next day gives the same
            // occurrence, or the same parking day, on every day of it.
            const Ymd n = CivilOf(next);
            const int weekday = Weekday(w.start);
            const int32_t first = SerialOf(n.y, c.tagMonth != 0 ? c.tagMonth : n.m, 1);
            const int32_t periodEnd =
                c.tagMonth != 0 ? SerialOf(n.y, 12, 31) : LastOfMonth(n.y, n.m);
            const int p = YsHs(c.n, weekday, first);
            if (p != -1) return w.end == first + p ? periodEnd : x;
            const int32_t parked = ParkingDay(weekday);
            return w.start == parked && w.end == parked ? periodEnd : x;
        }
    }
    return x;
}

MadeDays DaysToKeep(RuleKind kind, LunarChoice choice, DateValue start, DateValue end,
                    MadeDays days, const LunarYearList& lunar) {
    if (kind != RuleKind::kLunarYearly && kind != RuleKind::kLunarMonthly) return days;
    return LunarMadeDaysOf(start, end, days, choice, lunar, kind == RuleKind::kLunarMonthly);
}

MadeDays StoredDaysToKeep(const CompiledRecord& c, const LunarYearList& lunar) {
    return DaysToKeep(c.kind, c.lunarChoice, c.start, c.end, MadeDays{c.madeStart, c.madeEnd},
                      lunar);
}

}  // namespace quillet
