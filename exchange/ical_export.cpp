#include "exchange/ical_export.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>

#include "calendar/holidays.h"
#include "core/date_text.h"
#include "engine/lunar_rules.h"
#include "engine/occurrence_query.h"
#include "engine/view_protocol.h"
#include "exchange/record_kind.h"

namespace quillet::exchange {
namespace {

constexpr const char* kWeekdayCodes[] = {"", "SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Longer than any period of ours (a lunar year with a leap month is 385 days), so a record
// that has no occurrence in it has none at all (an n-th weekday that no month holds).
constexpr int kSearchDays = 800;
// The days a rule cannot say are listed up to the end of this year.
constexpr int kLastListedYear = 2099;

std::string DaySet(unsigned bits) {
    std::string s;
    // Monday first, as calendars write weeks.
    for (int d : {2, 3, 4, 5, 6, 7, 1}) {
        if (!(bits & (1u << d))) continue;
        if (!s.empty()) s += ",";
        s += kWeekdayCodes[d];
    }
    return s;
}

// A day of the month that a short month moves back to its last day: the 29th to 31st become
// the last of 28..day that the month has.
std::string MonthDayPart(int day) {
    if (day <= 28) return "BYMONTHDAY=" + std::to_string(day);
    std::string s = "BYMONTHDAY=28";
    for (int d = 29; d <= day; ++d) s += "," + std::to_string(d);
    return s + ";BYSETPOS=-1";
}

// The record without its exceptions: the rule's own occurrences.
ScheduleRecord WithoutExceptions(const ScheduleRecord& record) {
    ScheduleRecord plain = record;
    if (!record.rules().exceptions.empty()) {
        RecordRules rules = record.rules();
        rules.exceptions = {};
        plain.setRules(std::move(rules));
    }
    return plain;
}

// The first window of the record's own rules on or after its stored start, as the views see it.
std::optional<Occurrence> FirstOccurrence(const ScheduleRecord& record, const LunarYearList& lunar,
                                          DateValue now) {
    ScheduleTable one;
    one.assign({WithoutExceptions(record)});
    CompiledSchedule compiled;
    std::optional<Occurrence> first;
    const DateValue from = DateOf(*record.date(Field::StartDate));
    QueryOccurrences(one, compiled, from, kSearchDays, lunar, now, ViewFilters{},
                     [&](DateValue, const std::vector<Occurrence>& hits) {
                         if (!first && !hits.empty()) first = hits.front();
                     });
    return first;
}

std::string TwoDigits(int v) {
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

icaltimetype Floating(DateValue day, DateValue time) {
    const CivilDate d = DecodeDate(day);
    const ClockTime t = DecodeTime(time);
    icaltimetype v = icaltime_null_time();
    v.year = d.year;
    v.month = d.month;
    v.day = d.day;
    v.hour = t.hour;
    v.minute = t.minute;
    v.second = t.second;
    v.is_date = 0;
    return v;
}

// DTSTAMP is UTC: the local moment through the C library's idea of the local zone.
icaltimetype UtcStamp(DateValue now) {
    const CivilDate d = DecodeDate(now);
    const ClockTime t = DecodeTime(now);
    std::tm local{};
    local.tm_year = d.year - 1900;
    local.tm_mon = d.month - 1;
    local.tm_mday = d.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    return icaltime_from_timet_with_zone(when, 0, icaltimezone_get_utc_timezone());
}

void AddX(icalcomponent* event, const char* name, const std::string& value) {
    icalproperty* p = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(p, name);
    icalcomponent_add_property(event, p);
}

// 内容 keeps its lines joined by CR LF; iCalendar texts break lines with a bare LF.
std::string TextLines(const std::string& text) {
    std::string s;
    s.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        s += text[i] == '\r' ? '\n' : text[i];
    }
    return s;
}

icalcomponent* Alarm(const std::string& subject, int leadDays, int span) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, icalproperty_new_description(subject.c_str()));
    icaltriggertype trigger = icaltriggertype_from_int(-leadDays * 86400);
    icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
    if (span > 0) {
        // Reminded on every day of the window at its time.
        icalcomponent_add_property(alarm, icalproperty_new_repeat(span));
        icalcomponent_add_property(alarm,
                                   icalproperty_new_duration(icaldurationtype_from_int(86400)));
    }
    return alarm;
}

// The windows of the rule's occurrences whose own days lie in from..to, by own day.
std::vector<Occurrence> OwnWindows(const ScheduleRecord& plain, const LunarYearList& lunar,
                                   DateValue now, DateValue from, DateValue to) {
    ScheduleTable one;
    one.assign({plain});
    CompiledSchedule compiled;
    std::vector<Occurrence> found;
    if (to < from) return found;
    QueryOccurrences(one, compiled, from, static_cast<int>(to - from) + 1, lunar, now,
                     ViewFilters{}, [&](DateValue, const std::vector<Occurrence>& hits) {
                         for (const Occurrence& o : hits)
                             if (DateOf(o.start) >= from && DateOf(o.start) <= to &&
                                 (found.empty() || found.back().start != o.start))
                                 found.push_back(o);
                     });
    return found;
}

// The start days other calendars give the occurrence of window w: the window's last day for
// the kinds whose event is the day itself, every day for the windows written as one-day
// events, else its first day.
std::vector<DateValue> EventDays(const ExportedRule& rule, const Occurrence& w) {
    if (rule.endAnchored) return {DateOf(w.end)};
    if (!rule.everyDay) return {DateOf(w.start)};
    std::vector<DateValue> days;
    for (DateValue d = DateOf(w.start); d <= DateOf(w.end); d += 1) days.push_back(d);
    return days;
}

// The record's exceptions on its event: EXDATE for a skipped occurrence, UNTIL for the end,
// and an override (RECURRENCE-ID) for each changed one, added to the calendar after it.
void AddExceptions(icalcomponent* cal, icalcomponent* ev, const ScheduleRecord& r,
                   const ExportedRule& rule, const LunarYearList& lunar, DateValue now,
                   const std::string& uid, icaltimetype stamp) {
    const OccurrenceExceptions& ex = r.rules().exceptions;
    if (ex.empty() || rule.rrule.empty()) return;
    const ScheduleRecord plain = WithoutExceptions(r);
    const DateValue time = TimeOfRecord(r);
    const DateValue first = DateOf(rule.start);
    if (ex.lastDay) {
        // The last occurrence's start, as the rule's end: none before it is lost, none after
        // it is left.
        const auto windows =
            OwnWindows(plain, lunar, now, std::max(first, *ex.lastDay - kSearchDays), *ex.lastDay);
        const DateValue until =
            windows.empty() ? first - 1 : EventDays(rule, windows.back()).back();
        if (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY)) {
            icalrecurrencetype rr = icalproperty_get_rrule(p);
            rr.until = Floating(until, EncodeTime(23, 59, 59));
            icalproperty_set_rrule(p, rr);
        }
        // The days listed beside the rule end with it too; they stay listed, so that the rule
        // is read back as it is.
        for (const DateValue d : rule.extraDays)
            if (d > until)
                icalcomponent_add_property(ev, icalproperty_new_exdate(Floating(d, time)));
    }
    for (const OccurrenceChange& c : ex.changes) {
        if (c.day < first || (ex.lastDay && c.day > *ex.lastDay)) continue;
        const auto windows = OwnWindows(plain, lunar, now, c.day, c.day);
        if (windows.empty()) continue;  // no occurrence of the rule there (any more)
        const Occurrence& w = windows.front();
        const std::vector<DateValue> days = EventDays(rule, w);
        if (c.skipped) {
            for (const DateValue d : days)
                icalcomponent_add_property(ev, icalproperty_new_exdate(Floating(d, time)));
            continue;
        }
        const DateValue shift = c.newDay ? DateOf(*c.newDay) - c.day : 0;
        const DateValue at = c.newTime ? TimeOf(*c.newTime) : time;
        const std::string subject = c.subject ? *c.subject : r.text(Field::Subject);
        const std::string content = c.content ? *c.content : r.text(Field::Content);
        const int span = rule.everyDay ? 0 : static_cast<int>(DateOf(w.end) - DateOf(w.start));
        for (const DateValue d : days) {
            icalcomponent* o = icalcomponent_new_vevent();
            icalcomponent_add_property(o, icalproperty_new_uid(uid.c_str()));
            icalcomponent_add_property(o, icalproperty_new_dtstamp(stamp));
            icalcomponent_add_property(o, icalproperty_new_recurrenceid(Floating(d, time)));
            icalcomponent_add_property(o, icalproperty_new_summary(subject.c_str()));
            if (!content.empty())
                icalcomponent_add_property(
                    o, icalproperty_new_description(TextLines(content).c_str()));
            icalcomponent_add_property(o, icalproperty_new_dtstart(Floating(d + shift, at)));
            if (rule.endAnchored) {
                icalcomponent_add_component(o, Alarm(subject, span, span));
            } else {
                if (span > 0)
                    icalcomponent_add_property(
                        o, icalproperty_new_dtend(Floating(d + shift + span, at)));
                icalcomponent_add_component(o, Alarm(subject, 0, span));
            }
            icalcomponent_add_component(cal, o);
        }
    }
}

// The RFC 7529 rule of a lunar record: the lunar date it means (a leap month's day, a 三十 a
// short month has moved to 廿九) with its choices. The leap month is BYMONTH=6L, in years
// without it the ordinary month (SKIP=BACKWARD); both months BYMONTH=6,6L. A 30th in a 29-day
// month falls on its last day (SKIP=BACKWARD) or that year is skipped (SKIP=OMIT). A leap
// month's 30th skipped in short months needs OMIT for the day and BACKWARD for the month,
// which one rule cannot say: BACKWARD is written, the nearest.
std::string LunarRule(const ScheduleRecord& r, DateValue start, DateValue end, DateValue at,
                      const LunarYearList& lunar, bool monthly) {
    const LunarChoice choice = LunarChoiceOf(r.rules().lunar);
    const MadeDays kept = LunarMadeDaysOf(start, end, r.madeDays(), choice, lunar, monthly);
    const auto l = lunar.Lookup(at);
    const LunarMeaning m = LunarMeaningOf(at, kept, choice, lunar, monthly)
                               .value_or(LunarMeaning{l->month, l->day, l->leap});
    const bool thirtieth = m.day == 30;
    const bool skipYear = thirtieth && choice.missing == LunarMissingDay::kSkip;
    const std::string day = ";BYMONTHDAY=" + std::to_string(m.day);
    if (monthly)
        return "RSCALE=CHINESE;FREQ=MONTHLY" + day +
               (thirtieth ? (skipYear ? ";SKIP=OMIT" : ";SKIP=BACKWARD") : "");
    LunarLeapChoice leap = choice.leap;
    if (leap == LunarLeapChoice::kFromStoredDay)
        leap = m.leap ? LunarLeapChoice::kLeapElseOrdinary : LunarLeapChoice::kOrdinaryMonth;
    const std::string month = std::to_string(m.month);
    std::string byMonth = month, skip;
    switch (leap) {
        case LunarLeapChoice::kFromStoredDay:
        case LunarLeapChoice::kOrdinaryMonth:
            if (thirtieth) skip = skipYear ? ";SKIP=OMIT" : ";SKIP=BACKWARD";
            break;
        case LunarLeapChoice::kLeapElseOrdinary:
            byMonth = month + "L";
            skip = ";SKIP=BACKWARD";
            break;
        case LunarLeapChoice::kBoth:
            byMonth = month + "," + month + "L";
            skip = thirtieth && !skipYear ? ";SKIP=BACKWARD" : ";SKIP=OMIT";
            break;
    }
    return "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=" + byMonth + day + skip;
}

}  // namespace

std::vector<DateValue> LeapMarchFirstsAfter(DateValue start) {
    std::vector<DateValue> days;
    for (int y = DecodeDate(start).year; y <= kLastListedYear; ++y)
        if (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) && EncodeDate(y, 3, 1) > start)
            days.push_back(EncodeDate(y, 3, 1));
    return days;
}

std::optional<ExportedRule> RuleOfRecord(const ScheduleRecord& r, const LunarYearList& lunar,
                                         DateValue now, std::string& reason) {
    const auto kindOr = KindOf(r);
    if (const auto* why = std::get_if<std::string>(&kindOr)) {
        reason = *why;
        return std::nullopt;
    }
    const RecordKind k = std::get<RecordKind>(kindOr);
    const auto start = r.date(Field::StartDate), end = r.date(Field::EndDate);
    if (!start || !end) {
        reason = "没有开始日期或结束日期";
        return std::nullopt;
    }
    ExportedRule out;
    out.start = DateOf(*start);
    out.end = DateOf(*end);
    if (out.end < out.start) {
        reason = "结束日期早于开始日期";
        return std::nullopt;
    }
    if (k.kind == Kind::OneOff) return out;

    const auto first = FirstOccurrence(r, lunar, now);
    if (!first) {
        reason = "按它的规则从不出现";
        return std::nullopt;
    }
    out.start = first->start;
    out.end = first->end;
    const MadeDays made = r.madeDays();
    const int startDay = made.start > 0 ? made.start : DecodeDate(out.start).day;
    switch (k.kind) {
        case Kind::OneOff:
            break;
        case Kind::Daily:
            out.rrule = "FREQ=DAILY";
            break;
        case Kind::EveryNDays:
            out.rrule = "FREQ=DAILY;INTERVAL=" + std::to_string(k.interval);
            break;
        case Kind::Weekly:
            out.rrule = "FREQ=WEEKLY;BYDAY=" + DaySet(k.weekdays);
            break;
        case Kind::NthWeekday: {
            int weekday = 1;
            while (!(k.weekdays & (1u << weekday))) ++weekday;
            const std::string head = k.tagMonth == 0
                                         ? "FREQ=MONTHLY"
                                         : "FREQ=YEARLY;BYMONTH=" + std::to_string(k.tagMonth);
            if (k.ordinal == 0) {
                // The "0th" weekday is the first of the month when it falls on another weekday
                // than the window's start. From one occurrence to the next that start is the
                // last first of a month, so a first of the month is left out only when it is
                // the last one's weekday: March 1 after a February of 28 days. (With a month
                // named, the window leaves the first of it on the day after it moved there,
                // never on that day: no occurrence, so no rule.)
                if (k.tagMonth != 0) {
                    out.rrule = head + ";BYMONTHDAY=1";
                    break;
                }
                out.rrule = "FREQ=MONTHLY;BYMONTH=1,2,4,5,6,7,8,9,10,11,12;BYMONTHDAY=1";
                out.extraDays = LeapMarchFirstsAfter(out.start);
            } else {
                out.rrule = head + ";BYDAY=" + std::to_string(k.ordinal) + kWeekdayCodes[weekday];
            }
            break;
        }
        case Kind::Monthly:
        case Kind::Quarterly: {
            const std::string head =
                k.kind == Kind::Monthly ? "FREQ=MONTHLY;" : "FREQ=MONTHLY;INTERVAL=3;";
            out.rrule = head + MonthDayPart(startDay);
            // A window past the 28th is cut at a short month's end ([25, 31] is 25 to 28 in
            // February; [30, 31] its 28th alone): its days are listed, the month's last as -1.
            const int endDay = made.end > 0 ? made.end : DecodeDate(out.end).day;
            const bool toMonthEnd = endDay == 31;
            if (endDay > 28 && endDay > startDay && (startDay <= 28 || toMonthEnd)) {
                std::string days;
                for (int d = startDay; d <= std::min(endDay, 30); ++d)
                    days += (days.empty() ? "" : ",") + std::to_string(d);
                if (toMonthEnd) days += ",-1";
                out.rrule = head + "BYMONTHDAY=" + days;
                out.everyDay = true;
            }
            break;
        }
        case Kind::Yearly:
            out.rrule = "FREQ=YEARLY;BYMONTH=" + std::to_string(DecodeDate(out.start).month) + ";" +
                        MonthDayPart(startDay);
            break;
        case Kind::LunarMonthly:
        case Kind::LunarYearly: {
            const auto l = lunar.Lookup(out.end);
            if (!l) {
                reason = "日期不在农历年表的范围内";
                return std::nullopt;
            }
            out.endAnchored = true;
            out.rrule = LunarRule(r, *start, *end, out.end, lunar, k.kind == Kind::LunarMonthly);
            break;
        }
    }
    return out;
}

namespace {

// The first days of a record's occurrences from first to last.
std::set<DateValue> OccurrenceDays(const ScheduleRecord& r, DateValue first, DateValue last,
                                   const LunarYearList& lunar, DateValue now, bool endAnchored) {
    std::set<DateValue> days;
    ScheduleTable one;
    one.assign({r});
    CompiledSchedule compiled;
    QueryOccurrences(one, compiled, first, static_cast<int>(last - first) + 1, lunar, now,
                     ViewFilters{}, [&](DateValue day, const std::vector<Occurrence>& hits) {
                         for (const Occurrence& o : hits) {
                             const DateValue own = DateOf(endAnchored ? o.end : o.start);
                             if (own == DateOf(day)) days.insert(own);
                         }
                     });
    return days;
}

// 法定工作日 and the holiday rule: our properties, and the days the arrangements change against
// the record's own rule, from the event's first day to the end of the last year known: EXDATE
// for a day the own rule has that is dropped or moved away, RDATE for a 班 day or the day an
// occurrence moved to. Other calendars see the days; the years after the data follow the rule.
void AddHolidayDays(icalcomponent* ev, const ScheduleRecord& r, const ExportedRule& rule,
                    const LunarYearList& lunar, DateValue now, DateValue time) {
    const RecordRules& rules = r.rules();
    if (rule.rrule.empty() || (!rules.officialWorkdays && rules.holidays == HolidayRule::AsUsual))
        return;
    if (rules.officialWorkdays) AddX(ev, xprop::kWorkday, "CN");
    if (rules.holidays != HolidayRule::AsUsual)
        AddX(ev, xprop::kHolidays, rules.holidays == HolidayRule::Skip ? "SKIP" : "NEXT-WORKDAY");
    const std::vector<int> years = HolidaysInForce().years();
    if (years.empty()) return;
    const DateValue first = rule.endAnchored ? rule.end : rule.start;
    const DateValue last = EncodeDate(years.back(), 12, 31);
    if (last < first) return;
    ScheduleRecord own = r;
    RecordRules plain = rules;
    plain.holidays = HolidayRule::AsUsual;
    plain.officialWorkdays = false;
    own.setRules(plain);
    const std::set<DateValue> ownDays =
        OccurrenceDays(own, first, last, lunar, now, rule.endAnchored);
    const std::set<DateValue> days = OccurrenceDays(r, first, last, lunar, now, rule.endAnchored);
    for (const DateValue d : ownDays)
        if (!days.count(d))
            icalcomponent_add_property(ev, icalproperty_new_exdate(Floating(d, time)));
    for (const DateValue d : days) {
        if (ownDays.count(d)) continue;
        icaldatetimeperiodtype at{};
        at.time = Floating(d, time);
        at.period = icalperiodtype_null_period();
        icalcomponent_add_property(ev, icalproperty_new_rdate(at));
    }
}

}  // namespace

ExportResult ExportCalendar(const std::vector<ScheduleRecord>& records, const LunarYearList& lunar,
                            DateValue now) {
    ExportResult result;
    icalcomponent* cal = icalcomponent_new_vcalendar();
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//Quillet//Quillet//ZH"));
    icalcomponent_add_property(cal, icalproperty_new_calscale("GREGORIAN"));
    const icaltimetype stamp = UtcStamp(now);

    for (const ScheduleRecord& r : records) {
        const std::string& key = r.text(Field::Key);
        const std::string& subject = r.text(Field::Subject);
        std::string reason;
        if (key.empty())
            reason = "没有标记";
        else if (r.timeUnreadable())
            reason = "时间无法读取";
        std::optional<ExportedRule> rule;
        if (reason.empty()) rule = RuleOfRecord(r, lunar, now, reason);
        if (!rule) {
            result.skipped.push_back({key, subject, reason});
            continue;
        }
        const DateValue time = TimeOfRecord(r);
        const int span = rule->everyDay ? 0 : static_cast<int>(rule->end - rule->start);

        icalcomponent* ev = icalcomponent_new_vevent();
        // A record that came from another calendar keeps that event's UID, so that the other
        // calendar sees its own event again and not a copy.
        const std::string& uid = r.importedUid().empty() ? key : r.importedUid();
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.c_str()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
        icalcomponent_add_property(ev, icalproperty_new_summary(subject.c_str()));
        if (!r.text(Field::Content).empty())
            icalcomponent_add_property(
                ev, icalproperty_new_description(TextLines(r.text(Field::Content)).c_str()));
        if (rule->endAnchored) {
            // The day itself is the event (a festival); the window's days before it are its
            // advance notice.
            icalcomponent_add_property(ev, icalproperty_new_dtstart(Floating(rule->end, time)));
            icalcomponent_add_component(ev, Alarm(subject, span, span));
        } else {
            icalcomponent_add_property(ev, icalproperty_new_dtstart(Floating(rule->start, time)));
            if (span > 0)
                icalcomponent_add_property(ev, icalproperty_new_dtend(Floating(rule->end, time)));
            icalcomponent_add_component(ev, Alarm(subject, 0, span));
        }
        if (!rule->rrule.empty()) {
            icalrecurrencetype recur = icalrecurrencetype_from_string(rule->rrule.c_str());
            icalcomponent_add_property(ev, icalproperty_new_rrule(recur));
            // The property keeps a copy; the calendar name of the parsed rule is ours to free.
            free(recur.rscale);
        }
        for (DateValue d : rule->extraDays) {
            icaldatetimeperiodtype extra{};
            extra.time = Floating(d, time);
            extra.period = icalperiodtype_null_period();
            icalcomponent_add_property(ev, icalproperty_new_rdate(extra));
        }
        const std::string& active = r.text(Field::Active);
        if (active.empty()) {
            icalcomponent_add_property(ev, icalproperty_new_status(ICAL_STATUS_CANCELLED));
        } else if (active != kActiveOn) {
            AddX(ev, xprop::kActive, active);
        }
        if (r.text(Field::Exact) == kMark) AddX(ev, xprop::kExact, "TRUE");
        if (!r.text(Field::SoundPath).empty()) AddX(ev, xprop::kSound, r.text(Field::SoundPath));
        if (const auto at = r.date(Field::RemindedAt))
            AddX(ev, xprop::kReminded, StoredDateText(Field::RemindedAt, *at));
        // The monthly, quarterly and yearly rules build their windows from these days.
        const MadeDays made = r.madeDays();
        const Kind kind = std::get<RecordKind>(KindOf(r)).kind;
        if ((kind == Kind::Monthly || kind == Kind::Quarterly || kind == Kind::Yearly) &&
            made.start > 0 && made.end > 0)
            AddX(ev, xprop::kMadeDays, std::to_string(made.start) + "," + std::to_string(made.end));
        AddHolidayDays(ev, r, *rule, lunar, now, time);
        icalcomponent_add_component(cal, ev);
        AddExceptions(cal, ev, r, *rule, lunar, now, uid, stamp);
        ++result.exported;
    }
    char* text = icalcomponent_as_ical_string_r(cal);
    result.text = text ? text : "";
    free(text);
    icalcomponent_free(cal);
    return result;
}

std::string WithOccurrenceDates(const std::string& text, const ScheduleRecord& record,
                                const LunarYearList& lunar, DateValue now, DateValue until) {
    std::string reason;
    const auto rule = RuleOfRecord(record, lunar, now, reason);
    const size_t end = text.find("END:VEVENT");
    if (!rule || !rule->endAnchored || rule->rrule.empty() || end == std::string::npos) return text;
    // The event is the window's last day: the days after the first one, from a month ago on
    // (the days before are past for every calendar).
    ScheduleTable one;
    one.assign({WithoutExceptions(record)});
    CompiledSchedule compiled;
    std::set<DateValue> days;
    const DateValue first = rule->end;
    const DateValue from = std::max(first + 1, DateOf(now) - 31);
    if (until >= from)
        QueryOccurrences(one, compiled, from, static_cast<int>(until - from) + 1, lunar, now,
                         ViewFilters{}, [&](DateValue, const std::vector<Occurrence>& hits) {
                             for (const Occurrence& o : hits)
                                 if (o.end > first && o.end <= until) days.insert(o.end);
                         });
    if (days.empty()) return text;
    const ClockTime t = DecodeTime(TimeOfRecord(record));
    const std::string at = "T" + TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second);
    // One RDATE of the date-times, folded at 75 octets.
    std::string line = "RDATE:";
    std::string folded;
    size_t left = days.size();
    for (DateValue d : days) {
        const CivilDate c = DecodeDate(d);
        std::string v = std::to_string(c.year) + TwoDigits(c.month) + TwoDigits(c.day) + at;
        if (--left > 0) v += ',';
        if (line.size() + v.size() > 74) {
            folded += line + "\r\n";
            line = " ";
        }
        line += v;
    }
    folded += line + "\r\n";
    std::string out = text;
    out.insert(end, folded);
    return out;
}

}  // namespace quillet::exchange
