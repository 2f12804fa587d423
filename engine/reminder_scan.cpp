#include "engine/reminder_scan.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <vector>

#include "core/date_text.h"
#include "core/errors.h"
#include "core/text.h"
#include "engine/compiled_record.h"
#include "engine/holiday_rules.h"
#include "engine/occurrence.h"
#include "engine/occurrence_exceptions.h"
#include "engine/view_protocol.h"

namespace quillet {

std::string ReminderTimeText(DateValue now) {
    return "提醒时间: " + FormatDateTimeSep(now, DateSep());
}

int ClockNumber(std::string_view timeText) {
    std::string text(timeText);
    if (text.size() < 8) text = "0" + text;
    auto part = [&text](size_t from) {
        return from < text.size() ? text.substr(from, 2) : std::string();
    };
    return StrToInt(part(0) + part(3) + part(6));
}

int ScanIntervalMs(int skiptime) {
    return std::clamp(skiptime, 10, 60) * 1000;
}

namespace {

DueScanResult DueScanOnce(ScheduleTable& schedule, DateValue now, PendingAlerts& pending,
                          const std::unordered_set<std::string>& queuedThisTick) {
    DueScanResult result;
    try {
        schedule.post();
        // A current record without a start date used to stop the whole scan, so one damaged
        // record that happened to be selected silenced every reminder. Such a record is
        // passed over on its own below instead.
        if (schedule.isEmpty()) return result;

        std::vector<PendingAlert> queued;
        const DateValue today = DateOf(now);
        const int nowNumber = ClockNumber(FormatTimeText(now));
        const std::string markText = FormatDateTimeSep(now, DateSep());
        const DateValue markValue = ParseDateTimeLoose(markText, now);
        // The mark as 已提醒日期时间 keeps it, and whether that reads back: the same for every
        // record of the tick, so learnt once (a tick after a long time off marks thousands).
        const std::optional<DateValue> markStored = ReadDateText(Field::RemindedAt, markText);
        bool markReadsBack = false;
        if (markStored) {
            ScheduleRecord probe;
            probe.setText(Field::RemindedAt, markText);
            markReadsBack = ParseDateTimeLoose(probe.asText(Field::RemindedAt), now) == markValue;
        }

        ControlsSuspended quiet(schedule);
        KeepCurrentRecord kept(schedule);
        // The walk writes only 激活 and 已提醒日期时间, so each compiled form holds for its
        // record's visit.
        const std::vector<CompiledRecord>& forms = SharedCompiledSchedule().sync(schedule);
        // The walk reads the compiled forms only (one short entry a record instead of the
        // whole record) and looks at a record itself when it writes it.
        using Active = CompiledRecord::Active;
        const DateValue emptyDate = ParseDateLoose("", now);
        const DateValue emptyDateTime = ParseDateTimeLoose("", now);
        for (size_t i = 0; i < schedule.recordCount(); ++i) {
            try {
                const CompiledRecord& c = forms[i];
                Active active = c.active;
                bool expiredNow = false;
                DateValue start = c.startEmpty ? emptyDate : c.start;
                DateValue end = c.endEmpty ? emptyDate : c.end;
                // The occurrence as the record's holiday rule has it: skipped on a day off, or
                // moved on to the next working day.
                bool holidaySkipped = false;
                if (c.periodic && c.holidays != HolidayRule::AsUsual) {
                    if (const auto shown = HolidayWindow(c.holidays, Window{start, end})) {
                        start = shown->start;
                        end = shown->end;
                    } else {
                        holidaySkipped = true;
                    }
                }

                // a. A one-off record is "▉" from the day after its end date, and active again
                // once its end date has been moved to today or later.
                if (!c.periodic) {
                    Active state = active;
                    if (end < now && state == Active::kOn) state = Active::kExpired;
                    if (end >= now - 1 && state == Active::kExpired) state = Active::kOn;
                    if (state != active) {
                        schedule.moveTo(i);
                        schedule.edit();
                        schedule.setText(Field::Active,
                                         state == Active::kOn ? kActiveOn : kActiveExpired);
                        schedule.post();
                        ++(state == Active::kExpired ? result.expired : result.reactivated);
                        expiredNow = state == Active::kExpired;
                        active = state;
                    }
                }

                // A time text nothing reads has no moment: such a record used to fire at the
                // first tick of the day, at a time the user never gave. It is passed over.
                if (c.timeUnreadable) {
                    ++result.skipped;
                    continue;
                }

                bool due = false;
                // The record's own occurrence and, with exceptions, the moved ones: their
                // windows, times and changes (a subject of their own).
                const OccurrenceExceptions* ex =
                    c.hasExceptions ? &schedule.record(i).rules().exceptions : nullptr;
                const OccurrenceFate fate = ex ? FateOf(*ex, start) : OccurrenceFate{};
                int dueChange = -1;
                if (holidaySkipped) {
                    // No reminder on the day off.
                } else if (!c.exact) {
                    // b. Ordinary: due when the moment now lies in a later day's reminder span
                    // than the last reminder did (only an active record, or a one-off record
                    // that has just expired, can be).
                    auto dueIn = [&](DateValue start, DateValue end, DateValue wholistTime) {
                        // A window that begins after now or ended more than a day before it
                        // holds no reminder span around now (the current index is -1).
                        const DateValue first = DateOf(start);
                        const bool outside =
                            now > 2 && (now < first || now > std::max(first, DateOf(end)) + 2);
                        if (outside) return false;
                        // A one-off record expires at the first scan after its last day.
                        // When the computer was off over its last moment, that scan still
                        // comes within the day after it: remind it then instead of
                        // dropping it. (No index is below -1: without a current span
                        // the last reminder's is not asked.)
                        const int current = WholistAtTimeOfDay(start, end, wholistTime, now);
                        if (current < 0) return false;
                        const DateValue reminded = c.remindedEmpty ? emptyDateTime : c.reminded;
                        return WholistAtTimeOfDay(start, end, wholistTime, reminded) < current;
                    };
                    if (!c.startEmpty && (active == Active::kOn || expiredNow)) {
                        if (fate.shown) {
                            const DateValue t =
                                ex ? WholistTimeOfDay(OccurrenceTime(*ex, fate.change, c.time))
                                   : c.wholistTime;
                            due = dueIn(start, end, t);
                            dueChange = fate.change;
                        }
                        // A moved occurrence is reminded at its own moment, once: the mark
                        // lies in its span from then on.
                        if (!due && ex && c.periodic) {
                            const DateValue length =
                                std::max<DateValue>(0, DateOf(end) - DateOf(start));
                            for (const MovedOccurrence& m : MovedOccurrences(*ex, length, c.time)) {
                                if (dueIn(m.window.start, m.window.end, WholistTimeOfDay(m.time))) {
                                    due = true;
                                    dueChange = m.change;
                                    break;
                                }
                            }
                        }
                    }
                } else {
                    // c. Exact time: within 120 of the clock number after the record's time, on
                    // a day of the window, not yet reminded.
                    if (!c.clockNumber) throw ConversionError("time text");
                    // An occurrence changed to a time of its own is reminded at that time.
                    const DateValue time = ex ? OccurrenceTime(*ex, fate.change, c.time) : c.time;
                    const int clock =
                        ex && fate.change >= 0 ? ClockNumber(FormatTimeText(time)) : *c.clockNumber;
                    const int d = nowNumber - clock;
                    // With occurrences moved to other days the mark may be a moved one's: the
                    // window is reminded while the mark lies before its first moment.
                    const bool moves = ex && c.periodic && HasMovedOccurrences(*ex);
                    const bool unmarked =
                        c.remindedEmpty || (moves && c.reminded < DateOf(start) + time);
                    due = today >= start && today <= end && unmarked && d >= 0 && d <= 120 &&
                          active == Active::kOn && fate.shown;
                    dueChange = fate.change;
                    // A moved occurrence at its own moment, once.
                    if (!due && moves && active == Active::kOn) {
                        const DateValue length =
                            std::max<DateValue>(0, DateOf(end) - DateOf(start));
                        for (const MovedOccurrence& m : MovedOccurrences(*ex, length, c.time)) {
                            const DateValue first = DateOf(m.window.start);
                            const int dm = nowNumber - ClockNumber(FormatTimeText(m.time));
                            if (today < first || today > DateOf(m.window.end) || dm < 0 || dm > 120)
                                continue;
                            if (c.remindedEmpty || c.reminded < first + m.time) {
                                due = true;
                                dueChange = m.change;
                                break;
                            }
                        }
                    }
                }
                if (!due) continue;

                // d. The mark is the only memory of a reminder: queue only what reads back.
                schedule.moveTo(i);
                if (markStored) {
                    // Written straight into the stored record (an edit and post in one step).
                    schedule.setDate(Field::RemindedAt, *markStored);
                    if (!markReadsBack) continue;
                } else {
                    schedule.edit();
                    schedule.setText(Field::RemindedAt, markText);
                    schedule.post();
                    const std::string back = schedule.record(i).asText(Field::RemindedAt);
                    if (ParseDateTimeLoose(back, now) != markValue) continue;
                }
                const ScheduleRecord& r = schedule.record(i);
                // Both passes of one tick can find a record due: at exactly 24 hours after a
                // missed moment of a daily record, yesterday's occurrence and today's. One
                // alert covers both; the mark holds for today's.
                if (!queuedThisTick.empty() && queuedThisTick.count(r.text(Field::Key))) continue;
                const std::string* subject = &r.text(Field::Subject);
                if (ex && dueChange >= 0) {
                    const auto& own = ex->changes[static_cast<size_t>(dueChange)].subject;
                    if (own && !own->empty()) subject = &*own;
                }
                queued.push_back(PendingAlert{*subject, r.text(Field::Key), "0"});
                if (!result.reminderTimeText) result.reminderTimeText = "提醒时间: " + markText;
            } catch (const std::exception&) {
                // A time text that does not convert: this record is left out this tick.
                schedule.cancel();
                ++result.skipped;
            }
        }
        result.queued = queued.size();
        for (PendingAlert& row : queued) pending.rows.push_back(std::move(row));
    } catch (const std::exception&) {
        // Nothing may escape a tick; what was queued so far is kept.
    }
    return result;
}

}  // namespace

DueScanResult DueScan(ScheduleTable& schedule, DateValue now, PendingAlerts& pending) {
    return DueScanOnce(schedule, now, pending, {});
}

DateValue ScanClock::rollDay(DateValue now) {
    // A clock set back by more than a day is a new start, not a correction to wait out.
    if (latest_ && *latest_ - now > 1.0) latest_.reset();
    return DateOf(latest_ ? std::max(now, *latest_) : now);
}

void ScanClock::scanned(DateValue now) {
    if (!latest_ || now > *latest_) latest_ = now;
}

ScanResult Scan(ScheduleTable& schedule, const Clock& clock, const LunarYearList& lunar,
                bool pauseAll, PendingAlerts& pending, const TableWriter& writer) {
    ScanClock fresh;
    return Scan(schedule, clock, lunar, pauseAll, pending, writer, fresh);
}

ScanResult Scan(ScheduleTable& schedule, const Clock& clock, const LunarYearList& lunar,
                bool pauseAll, PendingAlerts& pending, const TableWriter& writer,
                ScanClock& scanClock) {
    ScanResult result;
    if (pauseAll) {
        result.paused = true;
        return result;
    }
    const DateValue now = clock.now();
    // The roll may move a record on past an occurrence that passed while the computer was off
    // (a weekly Monday 09:00 record, off from Monday 08:00 until Tuesday 08:00). Its reminder
    // is still owed within the day after its moment, so the records are scanned in their
    // stored windows first; in a running program that scan finds what the previous tick's did.
    const size_t firstRow = pending.size();
    const DueScanResult before = DueScan(schedule, now, pending);
    std::unordered_set<std::string> queuedThisTick;
    for (size_t i = firstRow; i < pending.size(); ++i) queuedThisTick.insert(pending.rows[i].key);
    // The day never goes back with the clock: rolled back, a daily record would be moved into
    // yesterday's window with its mark emptied and reminded a second time.
    result.roll = CatchUpRoll(schedule, scanClock.rollDay(now), now, lunar, writer);
    scanClock.scanned(now);
    result.due = DueScanOnce(schedule, now, pending, queuedThisTick);
    result.due.queued += before.queued;
    result.due.expired += before.expired;
    result.due.reactivated += before.reactivated;
    result.due.skipped = std::max(result.due.skipped, before.skipped);
    if (!result.due.reminderTimeText) result.due.reminderTimeText = before.reminderTimeText;
    return result;
}

}  // namespace quillet
