#include "engine/record_roll.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/date_text.h"
#include "core/text.h"
#include "engine/compiled_record.h"
#include "engine/occurrence_exceptions.h"
#include "engine/parts.h"
#include "engine/view_protocol.h"

namespace quillet {

Window StoredWindow(const ScheduleRecord& record, DateValue x) {
    return Window{record.asDate(Field::StartDate, x), record.asDate(Field::EndDate, x)};
}

RecurrenceFields RecurrenceOf(const ScheduleRecord& record) {
    const MadeDays days = record.madeDays();
    return RecurrenceFields{record.text(Field::Yearly),
                            record.text(Field::Monthly),
                            record.text(Field::Daily),
                            record.text(Field::Weekly),
                            record.text(Field::Content),
                            days.start,
                            days.end,
                            LunarChoiceOf(record.rules().lunar),
                            record.rules().holidays,
                            record.rules().officialWorkdays};
}

namespace {

// A lunar record moved from the day it was stored on keeps what it means beyond its window's
// end (a leap month's day, a 30th) as its lunar choice, not in the days of its window: days is
// its meaning (LunarMadeDays). False for any other record.
bool KeepLunarMeaning(ScheduleTable& table, MadeDays days) {
    const ScheduleRecord& record = table.current();
    const RollRule rule = RuleOf(RecurrenceOf(record));
    if (rule != RollRule::kLunarYearly && rule != RollRule::kLunarMonthly) return false;
    if (!record.rules().lunar) {
        if (const auto meaning = LunarMeaningOfDays(days)) {
            if (auto keep = LunarChoiceToKeep(*meaning, rule == RollRule::kLunarMonthly)) {
                RecordRules rules = record.rules();
                rules.lunar = keep;
                table.setRules(std::move(rules));
            }
        }
    }
    table.keepMadeDays(MadeDays{});
    return true;
}

}  // namespace

MadeDays DaysKeptByMove(const ScheduleRecord& record, DateValue x, const LunarYearList& lunar) {
    const RecurrenceFields fields = RecurrenceOf(record);
    const Window stored = StoredWindow(record, x);
    return DaysToKeep(RuleOf(fields), fields.lunar, stored.start, stored.end, record.madeDays(),
                      lunar);
}

RecurrenceFields RollFieldsOf(const ScheduleRecord& record, DateValue x,
                              const LunarYearList& lunar) {
    RecurrenceFields fields = RecurrenceOf(record);
    const MadeDays days = DaysKeptByMove(record, x, lunar);
    fields.startDay = days.start;
    fields.endDay = days.end;
    return fields;
}

void MoveRecord(ScheduleTable& table, Window window, MadeDays days) {
    // While browsing, each field is written straight into the stored record (an edit and a post
    // in one step) instead of through an edited copy of the whole record: a roll after days off
    // moves tens of thousands of records. A record being edited takes the fields in its edit.
    const bool browsing = table.state() == ScheduleTable::State::Browse;
    table.setDate(Field::StartDate, window.start);
    table.setDate(Field::EndDate, window.end);
    if (!KeepLunarMeaning(table, days)) table.keepMadeDays(days);
    // The mark goes with the old window, so that the new one is reminded; a record with
    // occurrences moved to other days keeps it, as it may lie in a moved one's reminder span
    // that runs on past the move (which would be reminded again). An exact-time record has no
    // spans: the scan compares its mark with the moments themselves.
    if (table.text(Field::Exact) == kMark ||
        !HasMovedOccurrences(table.current().rules().exceptions))
        table.clearField(Field::RemindedAt);
    if (table.text(Field::Active) == kActivePaused) table.setText(Field::Active, kActiveOn);
    if (!browsing) table.post();
}

bool RollRecordAt(ScheduleTable& table, size_t index, DateValue x, const LunarYearList& lunar,
                  RollRules rules, RollSummary& summary) {
    try {
        const ScheduleRecord& record = table.record(index);
        const std::optional<Window> moved =
            RollWindow(StoredWindow(record, x), RollFieldsOf(record, x, lunar), x, lunar, rules);
        if (!moved) return false;
        const MadeDays keep = DaysKeptByMove(record, x, lunar);
        if (!table.moveTo(index)) return false;
        MoveRecord(table, *moved, keep);
        ++summary.moved;
        return true;
    } catch (const std::exception&) {
        // A date a rule cannot build (ConversionError) or anything else: this record stays.
        table.cancel();
        ++summary.skipped;
        return false;
    }
}

KeepCurrentRecord::KeepCurrentRecord(ScheduleTable& table)
    : table_(table), mark_(table.bookmark()), key_(table.text(Field::Key)) {}

KeepCurrentRecord::~KeepCurrentRecord() {
    table_.cancel();
    if (table_.isEmpty()) return;
    table_.locate(key_);
    // Two records with the same key: the bookmark is the exact one.
    table_.gotoBookmark(mark_);
}

bool OwesReminder(const ScheduleRecord& r, DateValue now) {
    if (r.text(Field::Active) != kActiveOn || r.text(Field::Exact) == kMark) return false;
    if (r.timeUnreadable()) return false;
    if (r.isEmpty(Field::StartDate)) return false;  // (its text is empty exactly then)
    const Window w = StoredWindow(r, now);
    const DateValue time = TimeOfRecord(r);
    const int current = wholist(w.start, w.end, time, now);
    return current >= 0 &&
           wholist(w.start, w.end, time, r.asDate(Field::RemindedAt, now)) < current;
}

namespace {

// The window a record whose stored window lies wholly before the day of the moment 24 hours
// back would have on that day, when its reminder there is still owed at the moment: after an
// off-stretch longer than the record's period, the roll to today would move it straight past
// an occurrence of yesterday that the scan's catch-up still covers.
std::optional<Window> OwedWindowADayBack(const ScheduleRecord& r, DateValue moment,
                                         const LunarYearList& lunar) {
    const std::string& active = r.text(Field::Active);
    // A moved "||" record becomes "√" in its new period, so it owes there too.
    if (active != kActiveOn && active != kActivePaused) return std::nullopt;
    if (r.text(Field::Exact) == kMark || r.timeUnreadable() || !r.isPeriodic()) return std::nullopt;
    if (r.isEmpty(Field::StartDate)) return std::nullopt;
    const DateValue dayBack = DateOf(moment - 1);
    const Window stored = StoredWindow(r, moment);
    if (!(stored.end < dayBack)) return std::nullopt;  // only ever forward
    const std::optional<Window> back =
        RollWindow(stored, RollFieldsOf(r, moment, lunar), dayBack, lunar, RollRules::kCatchUp);
    if (!back || !(back->start > stored.start)) return std::nullopt;
    // The move empties 已提醒日期时间: any moment of the new window up to now is owed.
    if (wholist(back->start, back->end, TimeOfRecord(r), moment) < 0) return std::nullopt;
    return back;
}

// OwesReminder on the compiled form (the same stored values, no text read).
bool CompiledOwesReminder(const CompiledRecord& c, DateValue moment) {
    if (c.active != CompiledRecord::Active::kOn || c.exact || c.timeUnreadable || c.startEmpty)
        return false;
    const DateValue end = c.endEmpty ? ParseDateLoose("", moment) : c.end;
    // A window that begins after the moment or ended more than a day before it holds no
    // reminder span around it (the current index is -1).
    const DateValue first = DateOf(c.start);
    if (moment > 2 && (moment < first || moment > std::max(first, DateOf(end)) + 2)) return false;
    const int current = WholistAtTimeOfDay(c.start, end, c.wholistTime, moment);
    if (current < 0) return false;
    const DateValue reminded = c.remindedEmpty ? ParseDateTimeLoose("", moment) : c.reminded;
    return WholistAtTimeOfDay(c.start, end, c.wholistTime, reminded) < current;
}

// What OwedWindowADayBack answers, from the compiled form where it reaches. kNone holds for
// every moment of the day after the day looked back to (the only moment-dependent part is
// whether the moved window is owed at the moment: kNotOwed).
enum class LookBack : uint8_t { kNone, kNotOwed, kMove, kRecordRoll };

LookBack CompiledLookBack(const CompiledRecord& c, DateValue moment, const LunarYearList& lunar,
                          Window& back) {
    if (c.active != CompiledRecord::Active::kOn && !c.paused) return LookBack::kNone;
    if (c.exact || c.timeUnreadable || !c.periodic || c.startEmpty) return LookBack::kNone;
    const DateValue dayBack = DateOf(moment - 1);
    const DateValue end = c.endEmpty ? ParseDateLoose("", moment) : c.end;
    if (!(end < dayBack)) return LookBack::kNone;  // only ever forward
    const bool compiled = !c.endEmpty && std::isfinite(dayBack) &&
                          IsCompiledTarget(static_cast<int64_t>(dayBack)) &&
                          IsCompiledWindowDay(c.start) && IsCompiledWindowDay(c.end);
    if (!compiled) return LookBack::kRecordRoll;
    if (c.kind == RuleKind::kNone) return LookBack::kNone;
    DayWindow w{static_cast<int32_t>(c.start), static_cast<int32_t>(c.end)};
    const RollOutcome outcome = RollCompiled(c, w, static_cast<int32_t>(dayBack), lunar,
                                             RollRules::kCatchUp, StoredDaysToKeep(c, lunar));
    // A rule that cannot build its dates threw in the record roll: the plain roll decides.
    if (outcome != RollOutcome::kMove) return LookBack::kNone;
    if (!(w.start > c.start)) return LookBack::kNone;
    // The move empties 已提醒日期时间: any moment of the new window up to now is owed.
    if (WholistAtTimeOfDay(w.start, w.end, c.wholistTime, moment) < 0) return LookBack::kNotOwed;
    back = Window{static_cast<DateValue>(w.start), static_cast<DateValue>(w.end)};
    return LookBack::kMove;
}

RollSummary RollEach(ScheduleTable& table, DateValue x, const LunarYearList& lunar, RollRules rules,
                     std::optional<DateValue> keepOwedAt) {
    RollSummary summary;
    table.post();
    ControlsSuspended quiet(table);
    KeepCurrentRecord kept(table);
    // At a scan tick nearly every record stays where it is: its compiled form says so without
    // reading a text, and only the others go through the record roll.
    CompiledSchedule& compiled = SharedCompiledSchedule();
    const std::vector<CompiledRecord>& forms = compiled.sync(table);
    const bool compiledDay = std::isfinite(x) && std::fabs(x) < 1e7;
    const auto day = compiledDay ? static_cast<int64_t>(std::floor(x)) : 0;
    const bool wholeDay = compiledDay && x == std::floor(x);
    // The day the look-back rolls to, as a key of the day answers.
    std::optional<int64_t> lookBackDay;
    if (keepOwedAt) {
        const DateValue dayBack = DateOf(*keepOwedAt - 1);
        if (std::isfinite(dayBack) && std::fabs(dayBack) < 1e7)
            lookBackDay = static_cast<int64_t>(dayBack);
    }
    // Whether the walk below passes a record over, known from its compiled form and the day
    // answers alone: what a large table asks of every record, asked first in parts on threads
    // (each part writes only its records' answers). The walk then looks only at the others.
    const size_t count = table.recordCount();
    std::vector<uint8_t> passed;
    const size_t parts = PartsFor(count);
    if (parts > 1) {
        // The day answers are made ready for this day here, so that the parts only fill them.
        if (lookBackDay)
            compiled.dayAnswer(CompiledSchedule::DayQuestion::kNoLookBack, 0, *lookBackDay, lunar,
                               RollRules::kCatchUp);
        if (compiledDay)
            compiled.dayAnswer(CompiledSchedule::DayQuestion::kRollStays, 0, day, lunar, rules);
        passed.reserve(count);
        passed.resize(count, 0);
        InParts(parts, count, [&](size_t, size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                try {
                    const CompiledRecord& c = forms[i];
                    if (keepOwedAt) {
                        if (CompiledOwesReminder(c, *keepOwedAt)) {
                            passed[i] = 1;
                            continue;
                        }
                        int8_t* noLookBack = nullptr;
                        if (lookBackDay)
                            noLookBack =
                                &compiled.dayAnswer(CompiledSchedule::DayQuestion::kNoLookBack, i,
                                                    *lookBackDay, lunar, RollRules::kCatchUp);
                        Window back;
                        const LookBack look = noLookBack && *noLookBack == 1
                                                  ? LookBack::kNone
                                                  : CompiledLookBack(c, *keepOwedAt, lunar, back);
                        if (noLookBack && look == LookBack::kNone) *noLookBack = 1;
                        if (look == LookBack::kMove || look == LookBack::kRecordRoll) continue;
                    }
                    if (compiledDay && compiled.rollStays(i, day, lunar, rules)) passed[i] = 1;
                } catch (const std::exception&) {
                    // The walk itself decides.
                }
            }
        });
    }
    for (size_t i = 0; i < count; ++i) {
        if (!passed.empty() && passed[i]) continue;
        if (keepOwedAt) {
            // A record that owes its reminder at the moment stays for the scan; one whose
            // window ended before yesterday may be owed yesterday's occurrence: both are
            // answered from the compiled form, the look-back by the compiled roll where it
            // reaches and by the record roll elsewhere.
            const CompiledRecord& c = forms[i];
            const DateValue moment = *keepOwedAt;
            if (CompiledOwesReminder(c, moment)) continue;
            // Most records are known to need no look-back from an earlier tick of the day.
            int8_t* noLookBack = nullptr;
            if (lookBackDay)
                noLookBack = &compiled.dayAnswer(CompiledSchedule::DayQuestion::kNoLookBack, i,
                                                 *lookBackDay, lunar, RollRules::kCatchUp);
            Window back;
            const LookBack look = noLookBack && *noLookBack == 1
                                      ? LookBack::kNone
                                      : CompiledLookBack(c, moment, lunar, back);
            if (noLookBack && look == LookBack::kNone) *noLookBack = 1;
            if (look == LookBack::kMove || look == LookBack::kRecordRoll) try {
                    const std::optional<Window> owed =
                        look == LookBack::kMove
                            ? std::optional<Window>(back)
                            : OwedWindowADayBack(table.record(i), moment, lunar);
                    const MadeDays keep =
                        owed ? DaysKeptByMove(table.record(i), moment, lunar) : MadeDays{};
                    if (owed && table.moveTo(i)) {
                        MoveRecord(table, *owed, keep);
                        ++summary.moved;
                        continue;
                    }
                } catch (const std::exception&) {
                    table.cancel();  // the plain roll below decides, as before
                }
        }
        if (compiledDay && compiled.rollStays(i, day, lunar, rules)) continue;
        // A record the compiled roll reaches moves where the record roll would move it.
        if (wholeDay && CompiledRollReaches(forms[i], day)) {
            const CompiledRecord& c = forms[i];
            DayWindow w{static_cast<int32_t>(c.start), static_cast<int32_t>(c.end)};
            try {
                const RollOutcome outcome = RollCompiled(c, w, static_cast<int32_t>(day), lunar,
                                                         rules, StoredDaysToKeep(c, lunar));
                if (outcome == RollOutcome::kFail) ++summary.skipped;
                const MadeDays keep =
                    outcome == RollOutcome::kMove ? StoredDaysToKeep(c, lunar) : MadeDays{};
                if (outcome == RollOutcome::kMove && table.moveTo(i)) {
                    MoveRecord(
                        table,
                        Window{static_cast<DateValue>(w.start), static_cast<DateValue>(w.end)},
                        keep);
                    ++summary.moved;
                }
            } catch (const std::exception&) {
                table.cancel();
                ++summary.skipped;
            }
            continue;
        }
        RollRecordAt(table, i, x, lunar, rules, summary);
    }
    return summary;
}

}  // namespace

RollSummary RollTable(ScheduleTable& table, DateValue x, const LunarYearList& lunar,
                      RollRules rules) {
    return RollEach(table, x, lunar, rules, std::nullopt);
}

RollSummary cyc3(DisplayTable& display, DateValue x, const LunarYearList& lunar) {
    return RollTable(display, x, lunar, RollRules::kPlain);
}

CycResult cyc(ScheduleTable& schedule, DateValue x, const LunarYearList& lunar,
              const TableWriter& writer) {
    // Given a moment (the start-up roll, before any scan has run), a record whose stored
    // window still owes its reminder then is not moved past it: the computer may have been off
    // over the occurrence, and the first scan gives the reminder; the next roll moves it on.
    std::optional<DateValue> keepOwedAt;
    if (std::isfinite(x) && x != DateOf(x)) keepOwedAt = x;
    return CatchUpRoll(schedule, DateOf(x), keepOwedAt, lunar, writer);
}

CycResult CatchUpRoll(ScheduleTable& schedule, DateValue day, std::optional<DateValue> moment,
                      const LunarYearList& lunar, const TableWriter& writer) {
    CycResult result;
    result.roll = RollEach(schedule, day, lunar, RollRules::kCatchUp, moment);
    if (!writer) return result;
    try {
        result.saveError = writer(schedule);
    } catch (const std::exception& e) {
        result.saveError = e.what();
    } catch (...) {
        result.saveError = "user.cds";
    }
    result.saved = !result.saveError;
    return result;
}

}  // namespace quillet
