// The bookkeeping of the reminder window that needs no window: snooze stamps, the hand-over of
// the window's rows at close (SnoozeList, RemindedList, the queue) and the snooze re-arm that
// puts a snoozed alert back into the queue when its second comes.
#pragma once

#include <string>
#include <vector>

#include "core/date_value.h"
#include "engine/alert_lists.h"

namespace quillet {

// The snooze stamp of a row ticked at now with the given minutes.
std::string SnoozeStamp(DateValue now, int minutes);

// The close step's hand-over of the first shownRows rows of the queue (the rows the window
// listed): ticked ones to the SnoozeList with their stamps, every one to the RemindedList, and
// out of the queue. Rows queued behind them that the window never showed (a snoozed alert
// re-armed since the last scan tick) stay queued for the next scan tick.
void HandOverAtClose(PendingAlerts& pending, size_t shownRows, const std::vector<bool>& ticked,
                     SnoozeList& snoozed, RemindedList& reminded);

// The hand-over of one row answered on its own (from its desktop notification): to the
// SnoozeList with its stamp when snoozed, to the RemindedList, and out of the queue. Every other
// row stays queued as it is. A row past the queue's end is no error.
void HandOverRow(PendingAlerts& pending, size_t row, bool snoozed, SnoozeList& snoozedList,
                 RemindedList& reminded);

// Puts each snoozed row back into the queue, with the stamp "0", in the first call at or after
// the second its due-time text names, and never again: a late or early timer tick, a sleep or
// a clock set forward skips no row, and a clock set back does not bring a row back twice. A row
// whose second had already passed when it joined the SnoozeList (ticked, then the window left
// open past the stamp) is queued at the first call that sees it. Rows are never removed from
// the SnoozeList.
class SnoozeRearm {
  public:
    void tick(SnoozeList& snoozed, PendingAlerts& pending, DateValue now);

  private:
    long long lastSecond_ = -1;  // whole seconds since day 0 of the previous tick; -1 before
};

}  // namespace quillet
