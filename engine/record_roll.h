// Rolling the records of a table: one record, the DisplayTable for the views (cyc3) and the
// user's ScheduleTable at each scan tick (cyc), which then has the table written to user.cds.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "calendar/lunar_year_list.h"
#include "data/schedule_table.h"
#include "engine/occurrence.h"

namespace quillet {

// What a whole-table roll did.
struct RollSummary {
    size_t moved = 0;    // records moved into a new window
    size_t skipped = 0;  // records a rule could not roll (left as they were)
};

// Writes the whole table to user.cds; gives the error text when the write failed (the file on
// disk and the table in memory are then as they were). The table files layer supplies it, so
// that the engine stays free of file policy.
using TableWriter = std::function<std::optional<std::string>(ScheduleTable&)>;

struct CycResult {
    RollSummary roll;
    bool saved = false;
    std::optional<std::string> saveError;  // set when the writer failed or threw
};

// The window, recurrence fields and text of a stored record, as the roll reads them. An empty
// date reads as today minus 365 days (today = x), as the loose readers make of it.
Window StoredWindow(const ScheduleRecord& record, DateValue x);
RecurrenceFields RecurrenceOf(const ScheduleRecord& record);

// Remembers the current record (bookmark and key) and makes it current again at the end of
// the scope, after a walk; an unfinished edit is dropped first.
class KeepCurrentRecord {
  public:
    explicit KeepCurrentRecord(ScheduleTable& table);
    ~KeepCurrentRecord();
    KeepCurrentRecord(const KeepCurrentRecord&) = delete;
    KeepCurrentRecord& operator=(const KeepCurrentRecord&) = delete;

  private:
    ScheduleTable& table_;
    ScheduleTable::Bookmark mark_;
    std::string key_;
};

// Moving a record (the table's current one): write the new dates, empty 已提醒日期时间, turn
// "||" into "√"; into the stored record while browsing, else into the edit, which is posted.
// keep: the days the new window was made with (DaysKeptByMove).
void MoveRecord(ScheduleTable& table, Window window, MadeDays keep);
// The days a record keeps through a move of its window: its made days, or for a lunar record
// the lunar month and day it means (read from its window as it stands; x is what an empty
// date reads from).
MadeDays DaysKeptByMove(const ScheduleRecord& record, DateValue x, const LunarYearList& lunar);
// RecurrenceOf with those days: what the record roll of the stored record is given.
RecurrenceFields RollFieldsOf(const ScheduleRecord& record, DateValue x,
                              const LunarYearList& lunar);

// The record roll on the record at index: true when it moved. Nothing throws: a record whose
// rule cannot build its dates is left as it is and counted in summary.skipped. The current
// record may change (it becomes the moved record).
bool RollRecordAt(ScheduleTable& table, size_t index, DateValue x, const LunarYearList& lunar,
                  RollRules rules, RollSummary& summary);

// Rolls every record of the table to x and makes the record that was current current again.
// Display suspended meanwhile. Nothing throws.
RollSummary RollTable(ScheduleTable& table, DateValue x, const LunarYearList& lunar,
                      RollRules rules);

// cyc3: the views' roll of their DisplayTable, with the rules exactly as written.
RollSummary cyc3(DisplayTable& display, DateValue x, const LunarYearList& lunar);

// The due test of an ordinary record on its stored window at moment now: "√", not exact-time,
// with a start date, and now lies in a later day's reminder span than its last reminder did.
bool OwesReminder(const ScheduleRecord& record, DateValue now);

// cyc: rolls the user's ScheduleTable to x with the catch-up rules, so that a record whose
// stored window is days or weeks old is placed in its right period, then writes the table
// (whether or not anything moved) and restores the current record. A failed write is
// reported in the result; nothing throws. When x carries a time of day it is taken as the
// moment of the roll (the start-up roll, which comes before any scan): a record that still
// owes its reminder at that moment (OwesReminder) is left where it is for the scan to remind.
CycResult cyc(ScheduleTable& schedule, DateValue x, const LunarYearList& lunar,
              const TableWriter& writer);

// The same roll with the day and the moment apart: every record to day, except, given a
// moment, a record that owes its reminder at it (left for the scan) and a record whose stored
// window lies wholly before the day 24 hours back and that would owe its reminder at the
// moment in that day's window (moved there, for the scan to remind; the next roll moves it on).
// The scan rolls this way with a day that never goes back when the clock does.
CycResult CatchUpRoll(ScheduleTable& schedule, DateValue day, std::optional<DateValue> moment,
                      const LunarYearList& lunar, const TableWriter& writer);

}  // namespace quillet
