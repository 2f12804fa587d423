#include "engine/record_roll.h"

#include <exception>
#include <string>

namespace quillet {

Window StoredWindow(const ScheduleRecord& record, DateValue x) {
    return Window{record.asDate(Field::StartDate, x), record.asDate(Field::EndDate, x)};
}

RecurrenceFields RecurrenceOf(const ScheduleRecord& record) {
    return RecurrenceFields{record.text(Field::Yearly), record.text(Field::Monthly),
                            record.text(Field::Daily), record.text(Field::Weekly),
                            record.text(Field::Content)};
}

void MoveRecord(ScheduleTable& table, Window window) {
    table.edit();
    table.setDate(Field::StartDate, window.start);
    table.setDate(Field::EndDate, window.end);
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

RollSummary RollTable(ScheduleTable& table, DateValue x, const LunarYearList& lunar,
                      RollRules rules) {
    RollSummary summary;
    table.post();
    ControlsSuspended quiet(table);
    KeepCurrentRecord kept(table);
    for (size_t i = 0; i < table.recordCount(); ++i)
        RollRecordAt(table, i, x, lunar, rules, summary);
    return summary;
}

RollSummary cyc3(DisplayTable& display, DateValue x, const LunarYearList& lunar) {
    return RollTable(display, x, lunar, RollRules::kPlain);
}

CycResult cyc(ScheduleTable& schedule, DateValue x, const LunarYearList& lunar,
              const TableWriter& writer) {
    CycResult result;
    result.roll = RollTable(schedule, x, lunar, RollRules::kCatchUp);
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
