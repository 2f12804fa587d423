// The reminder scan: the first half of every scan-timer tick. It rolls the user's records to
// today (cyc, which writes user.cds), expires one-off records whose window has passed, finds
// the records that have fallen due, marks each as reminded (written and read back) and queues
// it in PendingAlerts. The moment comes from the Clock.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "calendar/lunar_year_list.h"
#include "core/clock.h"
#include "data/schedule_table.h"
#include "engine/alert_lists.h"
#include "engine/record_roll.h"

namespace quillet {

// The text of the reminder window's time bar for a scan at moment now.
std::string ReminderTimeText(DateValue now);

// The number hh*10000 + mm*100 + ss of a time text, as the exact-time rule compares them (the
// text in 24-hour form, "0" in front when shorter than eight characters, digits 1-2, 4-5, 7-8).
// Throws ConversionError when the text does not convert.
int ClockNumber(std::string_view timeText);

struct DueScanResult {
    size_t queued = 0;
    size_t expired = 0;      // one-off records turned "▉"
    size_t reactivated = 0;  // "▉" records turned "√" again (their end date was moved on)
    size_t skipped = 0;      // records whose time text cannot be read, or that failed otherwise
    // "提醒时间: " and the scan's date-time, set when anything was queued.
    std::optional<std::string> reminderTimeText;
};

// The due scan at moment now: walks the table once in stored order and appends each due
// record (subject, key, stamp "0") to pending. The current record is kept. Nothing throws.
DueScanResult DueScan(ScheduleTable& schedule, DateValue now, PendingAlerts& pending);

struct ScanResult {
    bool paused = false;  // the pause-all switch was on: nothing rolled, expired or queued
    std::optional<CycResult> roll;
    DueScanResult due;
};

// What the scan keeps between its ticks: the latest moment it scanned. The roll goes to that
// moment's day while the clock stands behind it by up to a day (a clock set back, the end of
// daylight saving), so that no window is moved back into a period already reminded.
class ScanClock {
  public:
    ScanClock() = default;
    // From the last scan of an earlier run, so that a clock set back while the program was off
    // is treated the same way.
    explicit ScanClock(std::optional<DateValue> latest) : latest_(latest) {}
    // The day to roll to at moment now.
    DateValue rollDay(DateValue now);
    void scanned(DateValue now);
    std::optional<DateValue> latest() const { return latest_; }

  private:
    std::optional<DateValue> latest_;
};

// The scan of one tick: unless pauseAll is on, the due scan with the clock's moment over the
// stored windows (what the roll would move past), the catch-up roll (CatchUpRoll, with the
// moment; writer writes user.cds), then the due scan again; a record both passes find due is
// queued once. A failed write is reported in roll->saveError and does
// not stop the due scan (the table in memory is sound; the next tick writes it again).
// Nothing throws. The caller holds ScanBusy around it.
ScanResult Scan(ScheduleTable& schedule, const Clock& clock, const LunarYearList& lunar,
                bool pauseAll, PendingAlerts& pending, const TableWriter& writer);
ScanResult Scan(ScheduleTable& schedule, const Clock& clock, const LunarYearList& lunar,
                bool pauseAll, PendingAlerts& pending, const TableWriter& writer,
                ScanClock& scanClock);

// The scan timer's interval from the setting skiptime (seconds, 10 to 60).
int ScanIntervalMs(int skiptime);

}  // namespace quillet
