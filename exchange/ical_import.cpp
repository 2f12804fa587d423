#include "exchange/ical_import.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "calendar/holidays.h"
#include "core/date_value.h"
#include "data/utf8.h"
#include "engine/occurrence.h"
#include "exchange/ical_export.h"
#include "exchange/ical_read.h"
#include "exchange/vcalendar1.h"
#include "exchange/windows_zones.h"

namespace quillet::exchange {
namespace {

// ---- events -----------------------------------------------------------------------------

// The days of the event's RDATEs, each at that time of day; nothing when one is of another
// form (a period, a whole day, another time, a zone).
std::vector<DateValue> RdateDays(icalcomponent* ev, DateValue time) {
    std::vector<DateValue> days;
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_RDATE_PROPERTY)) {
        const icaltimetype t = icalproperty_get_rdate(p).time;
        if (icaltime_is_null_time(t) || t.is_date ||
            icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) ||
            std::fabs(EncodeTime(t.hour, t.minute, t.second) - time) > 1e-6)
            return {};
        days.push_back(EncodeDate(t.year, t.month, t.day));
    }
    std::sort(days.begin(), days.end());
    return days;
}

const char* XValue(icalcomponent* ev, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(ev, ICAL_X_PROPERTY)) {
        const char* n = icalproperty_get_x_name(p);
        if (n && std::string_view(n) == name) return icalproperty_get_x(p);
    }
    return nullptr;
}

// The days of advance notice: a first alarm whole days before the start.
int LeadDays(icalcomponent* ev) {
    icalcomponent* alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT);
    if (!alarm) return 0;
    icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!p) return 0;
    const icaltriggertype t = icalproperty_get_trigger(p);
    if (!icaltime_is_null_time(t.time)) return 0;
    const int seconds = icaldurationtype_as_int(t.duration);
    if (seconds >= 0 || seconds % 86400 != 0 || seconds < -366 * 86400) return 0;
    return -seconds / 86400;
}

// The first alarm's lead before the start, in seconds (positive: before); nothing when there
// is no alarm, or it is not one before the start (an absolute time, one after the start or
// its end).
struct Lead {
    bool present = false;
    std::optional<int> seconds;
};
Lead AlarmLead(icalcomponent* ev) {
    Lead out;
    icalcomponent* alarm = icalcomponent_get_first_component(ev, ICAL_VALARM_COMPONENT);
    if (!alarm) return out;
    icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    if (!p) return out;
    out.present = true;
    const icaltriggertype t = icalproperty_get_trigger(p);
    if (!icaltime_is_null_time(t.time)) return out;
    if (icalparameter* rel = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
        rel && icalparameter_get_related(rel) == ICAL_RELATED_END)
        return out;
    const int seconds = icaldurationtype_as_int(t.duration);
    if (seconds > 0) return out;
    out.seconds = -seconds;
    return out;
}

uint64_t Fnv(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The end of a series a rule gives: the day of its last event, from UNTIL or COUNT.
struct SeriesEnd {
    std::optional<DateValue> lastEventDay;
    std::string reason;  // why it cannot be told
};

icalrecurrencetype WithoutEnd(icalrecurrencetype rr) {
    rr.count = 0;
    rr.until = icaltime_null_time();
    return rr;
}

SeriesEnd EndOf(const icalrecurrencetype& rr, icalproperty* dtstart, const Moment& start) {
    SeriesEnd end;
    if (rr.count > 0) {
        // The COUNT-th event of the rule.
        icalrecurrencetype plain = WithoutEnd(rr);
        icaltimetype first = icalproperty_get_dtstart(dtstart);
        first.zone = nullptr;
        icalrecur_iterator* it = icalrecur_iterator_new(plain, first);
        if (!it) {
            end.reason = "规则有次数限制（COUNT），无法算出最后一次";
            return end;
        }
        icaltimetype last = icaltime_null_time();
        for (int n = 0; n < rr.count && n < 100000; ++n) {
            const icaltimetype t = icalrecur_iterator_next(it);
            if (icaltime_is_null_time(t)) break;
            last = t;
        }
        icalrecur_iterator_free(it);
        if (icaltime_is_null_time(last)) {
            end.reason = "规则有次数限制（COUNT），无法算出最后一次";
            return end;
        }
        if (const auto day = TryEncodeDate(last.year, last.month, last.day))
            end.lastEventDay = *day;
        return end;
    }
    if (icaltime_is_null_time(rr.until)) return end;
    icaltimetype u = rr.until;
    if (icaltime_is_utc(u) && !u.is_date) u = MachineTime(icaltime_as_timet(u));
    const auto day = TryEncodeDate(u.year, u.month, u.day);
    if (!day) {
        end.reason = "规则的结束日期（UNTIL）无法读取";
        return end;
    }
    // An UNTIL before the event's time that day leaves that day's event out.
    const DateValue at = u.is_date ? 1 : EncodeTime(u.hour, u.minute, u.second);
    end.lastEventDay = !start.isDate && at + 0.5 / 86400 < start.time ? *day - 1 : *day;
    return end;
}

class Planner {
  public:
    Planner(const std::vector<ScheduleRecord>& existing, const LunarYearList& lunar,
            const Clock& clock)
        : lunar_(lunar), clock_(clock) {
        for (const ScheduleRecord& r : existing) {
            known_.insert(r.text(Field::Key));
            keys_.insert(r.text(Field::Key));
            if (!r.importedUid().empty()) known_.insert(r.importedUid());
        }
        tick_ = clock.tickCount();
    }

    void event(icalcomponent* ev, ImportPlan& plan) {
        SkippedEvent about;
        if (const char* uid = icalcomponent_get_uid(ev)) about.uid = uid;
        if (const char* s = icalcomponent_get_summary(ev)) about.summary = OneLine(s);
        std::string uid = about.uid;
        if (uid.empty()) {
            // No UID: one made from the event's text, so that a second import finds it too.
            char* text = icalcomponent_as_ical_string_r(ev);
            uid = "quillet-import-" + std::to_string(Fnv(text ? text : ""));
            free(text);
        }
        // A changed occurrence has its series' UID: it is never taken for the series itself,
        // whichever comes first in the file.
        if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY)) {
            // It goes with its series, whichever comes first in the file.
            if (masters_.count(about.uid)) return;
            about.uid = OneLine(about.uid);
            about.reason = "是重复日程中单独改过的一次（RECURRENCE-ID），文件里没有它所属的日程";
            plan.skipped.push_back(std::move(about));
            return;
        }
        if (known_.count(uid)) {
            ++plan.alreadyThere;
            return;
        }
        std::string reason;
        std::string changes;
        std::optional<ScheduleRecord> r;
        try {
            r = record(ev, reason, changes);
        } catch (const std::exception&) {
            // A value our date helpers refuse: this event only is left out.
            r.reset();
            reason = "日期或时间无法读取";
        }
        if (!r) {
            about.uid = OneLine(about.uid);
            about.reason = reason;
            plan.skipped.push_back(std::move(about));
            return;
        }
        known_.insert(uid);
        r->setImportedUid(uid);
        if (!changes.empty())
            plan.changed.push_back({OneLine(about.uid), r->text(Field::Subject), changes});
        plan.records.push_back(std::move(*r));
    }

  private:
    std::optional<ScheduleRecord> record(icalcomponent* ev, std::string& reason,
                                         std::string& changes) {
        auto note = [&](const std::string& what) {
            changes += (changes.empty() ? "" : "；") + what;
        };
        if (icalcomponent_get_first_property(ev, ICAL_XLICERROR_PROPERTY)) {
            icalproperty* p = icalcomponent_get_first_property(ev, ICAL_XLICERROR_PROPERTY);
            reason = "事件中有无法解析的内容：" + OneLine(icalproperty_get_xlicerror(p));
            return std::nullopt;
        }
        if (const char* unread = XValue(ev, kUnread)) {
            reason = OneLine(unread);
            return std::nullopt;
        }
        // Beside a rule kept aside (and no RRULE), RDATE lists that rule's days.
        const bool keptAside = !icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY) &&
                               XValue(ev, xprop::kRule) != nullptr;
        // Beside 法定工作日 or a holiday rule, EXDATE and RDATE are also the days of the sender's
        // arrangements: ours give them anew.
        const bool holidayDays =
            XValue(ev, xprop::kWorkday) != nullptr || XValue(ev, xprop::kHolidays) != nullptr;
        if (icalcomponent_get_first_property(ev, ICAL_EXRULE_PROPERTY)) {
            reason = "有排除日子的规则（EXRULE）";
            return std::nullopt;
        }
        const bool extraDays =
            !keptAside && !holidayDays && icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY);
        icalproperty* rrule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
        if (rrule && icalcomponent_get_next_property(ev, ICAL_RRULE_PROPERTY)) {
            reason = "有不止一条重复规则";
            return std::nullopt;
        }
        icalproperty* dtstart = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
        if (!dtstart) {
            reason = "没有开始时间（DTSTART）";
            return std::nullopt;
        }
        // A lunar rule kept aside for a calendar server that refuses RSCALE rules.
        const char* keptRule = rrule ? nullptr : XValue(ev, xprop::kRule);
        const bool recurring = rrule != nullptr || keptRule != nullptr;
        auto start = LocalMoment(dtstart, recurring, reason, &changes);
        if (!start) return std::nullopt;
        DateValue endDay = start->day;
        if (icalproperty* dtend = icalcomponent_get_first_property(ev, ICAL_DTEND_PROPERTY)) {
            const auto end = LocalMoment(dtend, recurring, reason, &changes);
            if (!end) return std::nullopt;
            // A whole-day end is the day after the last one.
            endDay = end->isDate ? end->day - 1 : end->day;
            if (!end->isDate && end->time == 0 && end->day > start->day) endDay = end->day - 1;
            if (!start->isDate && !end->isDate && end->day > start->day &&
                end->day + end->time < start->day + start->time + 1) {
                // Less than a day over midnight (23:50 to 00:30): one reminder, on its day.
                endDay = start->day;
                note("结束时间在第二天，只在开始的那天提醒");
            }
        } else if (icalproperty* dur =
                       icalcomponent_get_first_property(ev, ICAL_DURATION_PROPERTY)) {
            const int seconds = icaldurationtype_as_int(icalproperty_get_duration(dur));
            if (seconds > 0) {
                const double endAt = start->day + start->time + seconds / 86400.0;
                endDay = DateOf(endAt - (start->isDate ? 1.0 / 86400 : 0));
            }
        }
        if (endDay < start->day) endDay = start->day;
        if (endDay - start->day > 3660) {
            reason = "时间跨度超过十年";
            return std::nullopt;
        }

        Mapped m;
        // The rule's end (COUNT or UNTIL) becomes the end of the series: the rule itself is
        // mapped without it.
        SeriesEnd seriesEnd;
        if (rrule) {
            icalrecurrencetype rr = icalproperty_get_rrule(rrule);
            seriesEnd = EndOf(rr, dtstart, *start);
            auto mapped = MapRule(WithoutEnd(rr), start->day, lunar_, reason);
            if (!mapped) return std::nullopt;
            m = *mapped;
        } else if (keptRule) {
            icalrecurrencetype rr = icalrecurrencetype_from_string(keptRule);
            std::optional<Mapped> mapped;
            if (rr.freq == ICAL_NO_RECURRENCE) {
                reason = "重复规则无法读取";
            } else {
                seriesEnd = EndOf(rr, dtstart, *start);
                mapped = MapRule(WithoutEnd(rr), start->day, lunar_, reason);
            }
            // The parsed rule's calendar name is ours to free.
            free(rr.rscale);
            if (!mapped) return std::nullopt;
            m = *mapped;
        }
        // RDATEs beside a rule only where they are the days our rule has beside it.
        if (extraDays && (!m.leapMarchFirsts ||
                          RdateDays(ev, start->time) != LeapMarchFirstsAfter(start->day))) {
            reason = "有额外的日子（RDATE）";
            return std::nullopt;
        }
        if (!seriesEnd.reason.empty()) {
            reason = seriesEnd.reason;
            return std::nullopt;
        }

        ScheduleRecord r;
        std::string subject = about(ev);
        r.setText(Field::Subject, subject);
        std::string content;
        if (const char* d = icalcomponent_get_description(ev)) content = Lines(d);
        if (const char* where = icalcomponent_get_location(ev); where && !OneLine(where).empty()) {
            content += (content.empty() ? "" : "\r\n") + ("地点：" + OneLine(where));
            note("地点写进了内容");
        }
        if (!m.tag.empty() && getzy(content).month == -1)
            content += (content.empty() ? "" : "\r\n") + m.tag;
        r.setText(Field::Content, content);

        DateValue windowStart = m.dayBefore ? start->day - 1 : start->day;
        // The days of advance notice: what an occurrence's window starts before its event.
        DateValue advance = 0;
        DateValue windowEnd = m.dayBefore ? windowStart : endDay;
        DateValue time = start->isDate ? EncodeTime(12, 0, 0) : start->time;
        // An event of whole days has no time: noon, as a new record of the editor.
        if (start->isDate) note("全天的事件，提醒时间定为 12:00");
        const bool oneDayKind = !m.daily.empty() || !m.weekly.empty();
        if (m.lunar) {
            // A lunar record's window ends on the day itself; its advance notice comes first.
            windowEnd = start->day;
            windowStart = start->day - LeadDays(ev);
            advance = start->day - windowStart;
        } else {
            if (oneDayKind) {
                if (windowEnd != windowStart) note("只在开始的那天提醒");
                windowEnd = windowStart;  // one day, as the roll keeps these kinds
            }
            if (m.endDay > 0) {
                // Each listed day is an event of its own; the window is the first month's.
                const CivilDate c = DecodeDate(windowStart);
                windowEnd =
                    windowStart + (std::min(m.endDay, DaysInMonth(c.year, c.month)) - c.day);
            }
            // The alarm's lead: whole days as days of advance notice (the window starts
            // earlier), less than a day as an earlier time.
            const Lead lead = AlarmLead(ev);
            if (lead.seconds && *lead.seconds > 0) {
                const int s = *lead.seconds;
                if (s % 86400 == 0 && s <= 366 * 86400 && !oneDayKind) {
                    windowStart -= s / 86400;
                    advance = s / 86400;
                    note("提前 " + std::to_string(s / 86400) + " 天的提醒成了提前 " +
                         std::to_string(s / 86400) + " 天开始提醒");
                } else if (const long at = std::lround(time * 86400) - s;
                           s < 86400 && !start->isDate && at >= 0) {
                    time = EncodeTime(static_cast<int>(at / 3600), static_cast<int>(at / 60 % 60),
                                      static_cast<int>(at % 60));
                    const int minutes = s / 60;
                    note("提前 " + std::to_string(minutes) + " 分钟的提醒成了提醒时间提前 " +
                         std::to_string(minutes) + " 分钟");
                } else {
                    note("提醒的提前时间无法保留");
                }
            } else if (lead.present && !lead.seconds) {
                note("提醒的时间无法保留（只在日程的时间提醒）");
            }
        }
        r.setDate(Field::StartDate, windowStart);
        r.setDate(Field::EndDate, windowEnd);
        r.setDate(Field::Time, time);
        r.setText(Field::Yearly, m.yearly);
        r.setText(Field::Monthly, m.monthly);
        r.setText(Field::Daily, m.daily);
        r.setText(Field::Weekly, m.weekly);

        std::string active(kActiveOn);
        if (icalcomponent_get_status(ev) == ICAL_STATUS_CANCELLED) active.clear();
        if (const char* a = XValue(ev, xprop::kActive);
            a && (a == kActivePaused || a == kActiveExpired))
            active = a;
        r.setText(Field::Active, active);
        if (const char* e = XValue(ev, xprop::kExact); e && std::string_view(e) == "TRUE")
            r.setText(Field::Exact, kMark);
        if (const char* s = XValue(ev, xprop::kSound)) {
            const std::string path = OneLine(s);
            // Only a path: an address (file:, javascript:, http:) is never taken as one.
            if (!path.empty() && !HasScheme(path)) r.setText(Field::SoundPath, path);
        }
        if (const char* at = XValue(ev, xprop::kReminded)) {
            if (const auto v = ReadDateText(Field::RemindedAt, OneLine(at)))
                r.setDate(Field::RemindedAt, *v);
        }
        // 法定工作日 (on Monday to Friday) and the holiday rule.
        {
            RecordRules rules = r.rules();
            if (const char* w = XValue(ev, xprop::kWorkday))
                rules.officialWorkdays = OneLine(w) == "CN" && m.weekly == "15";
            if (const char* h = XValue(ev, xprop::kHolidays)) {
                const std::string rule = OneLine(h);
                if (rule == "SKIP") rules.holidays = HolidayRule::Skip;
                if (rule == "NEXT-WORKDAY") rules.holidays = HolidayRule::NextWorkday;
            }
            if (!(rules == r.rules())) r.setRules(std::move(rules));
        }
        int madeStart = m.startDay, madeEnd = 0;
        if (const char* md = XValue(ev, xprop::kMadeDays)) {
            int a = 0, b = 0;
            if (std::sscanf(md, "%d,%d", &a, &b) == 2 && a >= 1 && a <= 31 && b >= 1 && b <= 31) {
                madeStart = a;
                madeEnd = b;
            }
        }
        if (m.endDay > 0 && madeEnd == 0) madeEnd = m.endDay;
        if (m.lunarMeaning) {
            // The rule's choices, kept where they are not what the window's end gives by
            // default: a leap month's day on the ordinary month, a 30th on a 廿九, a choice.
            const auto end = r.date(Field::EndDate);
            const bool monthly = !m.monthly.empty();
            const auto own = end ? LunarMeaningOf(*end, MadeDays{}, LunarChoice{}, lunar_, monthly)
                                 : std::nullopt;
            RecordLunarChoice choice = m.lunarChoice;
            if (monthly) choice.leap = LeapMonthChoice::OrdinaryOnly;
            if (m.lunarMeaning->day != 30) choice.missing = MissingDayChoice::LastDay;
            choice.thirtieth = m.lunarMeaning->day == 30 && own && own->day != 30;
            const RecordLunarChoice byDefault{own && own->leap && !monthly
                                                  ? LeapMonthChoice::LeapElseOrdinary
                                                  : LeapMonthChoice::OrdinaryOnly,
                                              MissingDayChoice::LastDay, false};
            if (!(choice == byDefault)) {
                RecordRules rules = r.rules();
                rules.lunar = choice;
                r.setRules(std::move(rules));
            }
        } else if (madeStart > 0) {
            if (madeEnd == 0) {
                madeEnd = std::min(31, madeStart + static_cast<int>(windowEnd - windowStart));
            }
            const MadeDays days{madeStart, madeEnd};
            if (!(days == r.madeDays())) r.keepMadeDays(days);
        }
        if (recurring) {
            // The event's day is the window's last for the lunar kinds: their occurrences are
            // named by the window's first day, the advance notice before it.
            const DateValue lead = advance;
            const DateValue shift = time - (start->isDate ? time : start->time);
            OccurrenceExceptions ex;
            if (seriesEnd.lastEventDay) ex.lastDay = *seriesEnd.lastEventDay - lead;
            if (!exceptionsOf(ev, lead, shift, m.endDay > 0, r, ex, reason)) return std::nullopt;
            if (!ex.empty()) {
                RecordRules rules = r.rules();
                rules.exceptions = std::move(ex);
                r.setRules(std::move(rules));
            }
        } else if (icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY) ||
                   overridesOf(ev).size() > 0) {
            note("不重复的事件的例外被略去");
        }
        r.setText(Field::Key, newKey(r.text(Field::Subject)));
        return r;
    }

    // The overrides (RECURRENCE-ID) of the event's UID anywhere in the file.
    const std::vector<icalcomponent*>& overridesOf(icalcomponent* ev) const {
        static const std::vector<icalcomponent*> kNone;
        const char* uid = icalcomponent_get_uid(ev);
        const auto it = overrides_.find(uid ? uid : "");
        return it == overrides_.end() ? kNone : it->second;
    }

    // EXDATEs and the overrides of the event as changes of single occurrences: lead is what
    // an occurrence's own day lies before the event's day, shift what the record's time lies
    // after the event's. False (with reason) when they cannot be kept.
    bool exceptionsOf(icalcomponent* ev, DateValue lead, DateValue shift, bool everyDay,
                      const ScheduleRecord& r, OccurrenceExceptions& ex, std::string& reason) {
        auto put = [&ex](OccurrenceChange c) {
            std::erase_if(ex.changes, [&](const OccurrenceChange& o) { return o.day == c.day; });
            ex.changes.push_back(std::move(c));
        };
        const std::vector<icalcomponent*>& overrides = overridesOf(ev);
        const bool any =
            icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY) || !overrides.empty();
        if (any && everyDay) {
            reason = "有单独改过或删去的日子，而每月多天的日程无法单独改其中一次";
            return false;
        }
        // Asked before the walk: a look at another property restarts the event's walk.
        const bool holidays = XValue(ev, xprop::kWorkday) || XValue(ev, xprop::kHolidays);
        for (icalproperty* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
            const auto at = LocalMoment(p, false, reason);
            if (!at) return false;
            // The days off of a record that follows the arrangements are no skips of its own.
            if (holidays && HolidaysInForce().isDayOff(at->day)) continue;
            put(OccurrenceChange{at->day - lead, true, {}, {}, {}, {}});
        }
        const std::string subject = r.text(Field::Subject);
        const std::string content = r.text(Field::Content);
        const DateValue time = *r.date(Field::Time);
        for (icalcomponent* o : overrides) {
            icalproperty* rid = icalcomponent_get_first_property(o, ICAL_RECURRENCEID_PROPERTY);
            const auto was = LocalMoment(rid, false, reason);
            if (!was) return false;
            OccurrenceChange c{was->day - lead, false, {}, {}, {}, {}};
            if (icalcomponent_get_status(o) == ICAL_STATUS_CANCELLED) {
                c.skipped = true;
                put(std::move(c));
                continue;
            }
            if (icalproperty* d = icalcomponent_get_first_property(o, ICAL_DTSTART_PROPERTY)) {
                const auto now = LocalMoment(d, false, reason);
                if (!now) return false;
                if (now->day - lead != c.day) c.newDay = now->day - lead;
                if (!now->isDate) {
                    const DateValue t = TimeOf(now->time + shift);
                    if (std::fabs(t - TimeOf(time)) > 0.5 / 86400)
                        c.newTime = EncodeTime(DecodeTime(t).hour, DecodeTime(t).minute,
                                               DecodeTime(t).second);
                }
            }
            const std::string s = about(o);
            if (s != subject) c.subject = s;
            std::string text;
            if (const char* d = icalcomponent_get_description(o)) text = Lines(d);
            if (text != content && !(text.empty() && !icalcomponent_get_description(o)))
                c.content = text;
            if (c.newDay || c.newTime || c.subject || c.content) put(std::move(c));
        }
        std::sort(
            ex.changes.begin(), ex.changes.end(),
            [](const OccurrenceChange& a, const OccurrenceChange& b) { return a.day < b.day; });
        if (ex.lastDay)
            std::erase_if(ex.changes,
                          [&](const OccurrenceChange& c) { return c.day > *ex.lastDay; });
        return true;
    }

    std::string about(icalcomponent* ev) {
        const char* s = icalcomponent_get_summary(ev);
        std::string subject = OneLine(s ? s : "");
        return subject.empty() ? "（无主题）" : subject;
    }

    // Keys as the editor makes them; records added in one go get successive tick counts.
    std::string newKey(const std::string& subject) {
        for (;;) {
            std::string key = MakeRecordKey(subject, tick_++);
            if (keys_.insert(key).second) return key;
        }
    }

  public:
    // The overrides of each UID in the file, and the UIDs of the events they belong to: an
    // override goes with its event wherever either stands in the file.
    void takeOverrides(std::unordered_map<std::string, std::vector<icalcomponent*>> overrides,
                       std::unordered_set<std::string> masters) {
        overrides_ = std::move(overrides);
        masters_ = std::move(masters);
    }

  private:
    std::unordered_map<std::string, std::vector<icalcomponent*>> overrides_;
    std::unordered_set<std::string> masters_;
    const LunarYearList& lunar_;
    const Clock& clock_;
    std::unordered_set<std::string> known_;
    std::unordered_set<std::string> keys_;
    uint32_t tick_ = 0;
};

}  // namespace

ImportPlan PlanImport(std::string_view text, const std::vector<ScheduleRecord>& existing,
                      const LunarYearList& lunar, const Clock& clock) {
    ImportPlan plan;
    plan.error = CheckText(text);
    if (!plan.ok()) return plan;
    std::string owned;
    if (IsVCalendar1(text)) {
        owned = VCalendar1AsICalendar(text, plan.error);
        if (!plan.ok()) return plan;
        owned = TameParameters(owned);
    } else {
        owned = TameParameters(text);
    }
    icalcomponent* root = icalparser_parse_string(owned.c_str());
    if (!root) {
        plan.error = "无法解析这个 iCalendar 文件";
        return plan;
    }
    std::vector<icalcomponent*> calendars;
    if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
        calendars.push_back(root);
    } else {
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
            calendars.push_back(c);
    }
    if (calendars.empty()) {
        icalcomponent_free(root);
        plan.error = "文件里没有日历（VCALENDAR）";
        return plan;
    }
    Planner planner(existing, lunar, clock);
    {
        std::unordered_map<std::string, std::vector<icalcomponent*>> overrides;
        std::unordered_set<std::string> masters;
        for (icalcomponent* cal : calendars) {
            for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT);
                 ev; ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
                const char* uid = icalcomponent_get_uid(ev);
                if (!uid) continue;
                if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY))
                    overrides[uid].push_back(ev);
                else
                    masters.insert(uid);
            }
        }
        planner.takeOverrides(std::move(overrides), std::move(masters));
    }
    for (icalcomponent* cal : calendars) {
        for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
             ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
            planner.event(ev, plan);
        for (icalcomponent_kind other : {ICAL_VTODO_COMPONENT, ICAL_VJOURNAL_COMPONENT}) {
            for (icalcomponent* c = icalcomponent_get_first_component(cal, other); c;
                 c = icalcomponent_get_next_component(cal, other)) {
                SkippedEvent s;
                if (const char* uid = icalcomponent_get_uid(c)) s.uid = OneLine(uid);
                if (const char* sum = icalcomponent_get_summary(c)) s.summary = OneLine(sum);
                s.reason =
                    other == ICAL_VTODO_COMPONENT ? "是待办事项，不是事件" : "是日志，不是事件";
                plan.skipped.push_back(std::move(s));
            }
        }
    }
    icalcomponent_free(root);
    return plan;
}

std::string DescribeImport(const ImportPlan& plan, size_t maxListed) {
    if (!plan.ok()) return plan.error;
    std::string s;
    size_t listed = 0;
    for (const SkippedEvent& e : plan.skipped) {
        if (listed++ == maxListed) {
            s += "……另有 " + std::to_string(plan.skipped.size() - maxListed) + " 条未导入\n";
            break;
        }
        s += "未导入：" + (e.summary.empty() ? std::string("（无主题）") : e.summary);
        if (!e.uid.empty()) s += "（UID " + e.uid + "）";
        s += "：" + e.reason + "\n";
    }
    listed = 0;
    for (const SkippedEvent& e : plan.changed) {
        if (listed++ == maxListed) {
            s += "……另有 " + std::to_string(plan.changed.size() - maxListed) + " 条有改动\n";
            break;
        }
        s += "有改动：" + (e.summary.empty() ? std::string("（无主题）") : e.summary) + "：" +
             e.reason + "\n";
    }
    s += "导入 " + std::to_string(plan.records.size()) + " 条日程";
    if (!plan.changed.empty()) s += "（其中 " + std::to_string(plan.changed.size()) + " 条有改动）";
    if (plan.alreadyThere > 0) s += "，" + std::to_string(plan.alreadyThere) + " 条已经导入过";
    if (!plan.skipped.empty()) s += "，" + std::to_string(plan.skipped.size()) + " 条无法导入";
    return s;
}

}  // namespace quillet::exchange
