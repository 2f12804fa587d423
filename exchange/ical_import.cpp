#include "exchange/ical_import.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <unordered_set>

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
            about.uid = OneLine(about.uid);
            about.reason = "是重复日程中单独改过的一次（RECURRENCE-ID）";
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
        if (icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY) ||
            icalcomponent_get_first_property(ev, ICAL_EXRULE_PROPERTY)) {
            reason = "有例外或额外的日子（EXDATE、RDATE、EXRULE）";
            return std::nullopt;
        }
        const bool extraDays =
            !keptAside && icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY);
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
        if (rrule) {
            const icalrecurrencetype rr = icalproperty_get_rrule(rrule);
            auto mapped = MapRule(rr, start->day, lunar_, reason);
            if (!mapped) return std::nullopt;
            m = *mapped;
        } else if (keptRule) {
            icalrecurrencetype rr = icalrecurrencetype_from_string(keptRule);
            std::optional<Mapped> mapped;
            if (rr.freq == ICAL_NO_RECURRENCE)
                reason = "重复规则无法读取";
            else
                mapped = MapRule(rr, start->day, lunar_, reason);
            // The parsed rule's calendar name is ours to free.
            free(rr.rscale);
            if (!mapped) return std::nullopt;
            m = *mapped;
        }
        // RDATEs beside a rule only where they are the days our rule has beside it.
        if (extraDays && (!m.leapMarchFirsts ||
                          RdateDays(ev, start->time) != LeapMarchFirstsAfter(start->day))) {
            reason = "有例外或额外的日子（EXDATE、RDATE、EXRULE）";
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
        DateValue windowEnd = m.dayBefore ? windowStart : endDay;
        DateValue time = start->isDate ? EncodeTime(12, 0, 0) : start->time;
        // An event of whole days has no time: noon, as a new record of the editor.
        if (start->isDate) note("全天的事件，提醒时间定为 12:00");
        const bool oneDayKind = !m.daily.empty() || !m.weekly.empty();
        if (m.lunar) {
            // A lunar record's window ends on the day itself; its advance notice comes first.
            windowEnd = start->day;
            windowStart = start->day - LeadDays(ev);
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
            // The lunar date the rule means, kept as a lunar record keeps it through its moves
            // where its window alone says otherwise (a 廿九 for a 30th, an ordinary month for a
            // leap month's day).
            const auto end = r.date(Field::EndDate);
            const bool monthly = !m.monthly.empty();
            const LunarMeaning& mean = *m.lunarMeaning;
            const auto own = end ? LunarMeaningOf(*end, MadeDays{}, LunarChoice{}, lunar_, monthly)
                                 : std::nullopt;
            if (!own || own->day != mean.day ||
                (!monthly && (own->month != mean.month || own->leap != mean.leap)))
                r.keepMadeDays(LunarMadeDays(*m.lunarMeaning));
        } else if (madeStart > 0) {
            if (madeEnd == 0) {
                madeEnd = std::min(31, madeStart + static_cast<int>(windowEnd - windowStart));
            }
            const MadeDays days{madeStart, madeEnd};
            if (!(days == r.madeDays())) r.keepMadeDays(days);
        }
        r.setText(Field::Key, newKey(r.text(Field::Subject)));
        return r;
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
