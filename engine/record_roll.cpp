#include "engine/record_roll.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "core/date_text.h"
#include "core/text.h"
#include "engine/compiled_record.h"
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
                            days.end};
}

void MoveRecord(ScheduleTable& table, Window window) {
    const MadeDays days = table.current().madeDays();
    table.edit();
    table.setDate(Field::StartDate, window.start);
    table.setDate(Field::EndDate, window.end);
    table.keepMadeDays(days);
    table.clearField(Field::RemindedAt);
    if (table.text(Field::Active) == kActivePaused) table.setText(Field::Active, kActiveOn);
    table.post();
}

bool RollRecordAt(ScheduleTable& table, size_t index, DateValue x, const LunarYearList& lunar,
                  RollRules rules, RollSummary& summary) {
    try {
        const ScheduleRecord& record = table.record(index);
        const std::optional<Window> moved =
            RollWindow(StoredWindow(record, x), RecurrenceOf(record), x, lunar, rules);
        if (!moved) return false;
        if (!table.moveTo(index)) return false;
        MoveRecord(table, *moved);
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
        RollWindow(stored, RecurrenceOf(r), dayBack, lunar, RollRules::kCatchUp);
    if (!back || !(back->start > stored.start)) return std::nullopt;
    // The move empties 已提醒日期时间: any moment of the new window up to now is owed.
    if (wholist(back->start, back->end, TimeOfRecord(r), moment) < 0) return std::nullopt;
    return back;
}

RollSummary RollEach(ScheduleTable& table, DateValue x, const LunarYearList& lunar, RollRules rules,
                     std::optional<DateValue> keepOwedAt) {
    RollSummary summary;
    table.post();
    ControlsSuspended quiet(table);
    KeepCurrentRecord kept(table);
    // At a scan tick nearly every record stays where it is: its compiled form says so without
    // reading a text, and only the others go through the record roll.
    const std::vector<CompiledRecord>& forms = SharedCompiledSchedule().sync(table);
    const bool compiledDay = std::isfinite(x) && std::fabs(x) < 1e7;
    const auto day = compiledDay ? static_cast<int64_t>(std::floor(x)) : 0;
    for (size_t i = 0; i < table.recordCount(); ++i) {
        if (keepOwedAt) {
            // Only an ordinary record with a start date and a readable time, active (or paused,
            // for the look-back) can owe a reminder, only with a window around the moment now,
            // and the look-back only for a periodic one whose window ended before yesterday:
            // the compiled form tells the others at once.
            const CompiledRecord& c = forms[i];
            const DateValue moment = *keepOwedAt;
            const bool mayOwe = !c.exact && !c.timeUnreadable && !c.startEmpty &&
                                (c.active == CompiledRecord::Active::kOn || c.paused);
            const DateValue end = c.endEmpty ? ParseDateLoose("", moment) : c.end;
            const DateValue first = DateOf(c.start);
            const bool outside =
                moment > 2 && (moment < first || moment > std::max(first, DateOf(end)) + 2);
            if (mayOwe && c.active == CompiledRecord::Active::kOn && !outside &&
                OwesReminder(table.record(i), moment))
                continue;
            if (mayOwe && c.periodic && end < DateOf(moment - 1)) try {
                if (const auto back = OwedWindowADayBack(table.record(i), *keepOwedAt, lunar)) {
                    if (table.moveTo(i)) {
                        MoveRecord(table, *back);
                        ++summary.moved;
                        continue;
                    }
                }
            } catch (const std::exception&) {
                table.cancel();  // the plain roll below decides, as before
            }
        }
        if (compiledDay && CompiledRollStays(forms[i], day, lunar, rules)) continue;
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
