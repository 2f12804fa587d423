// Pausing and resuming reminders: skipping the rest of a periodic record's current period
// (zt) and bringing it back early (zthf), the activate/stop toggle of one record, and the
// pause-all switch that the scan reads. Each function leaves the table browsing and throws
// nothing, so it is safe between scan ticks; waiting for ScanBusy and pushing the next scan
// five seconds away stay with the window that offers the command.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/date_value.h"
#include "data/schedule_table.h"

namespace quillet {

enum class PauseMode { kCheck, kCarryOut };

struct PauseResult {
    bool possible = false;  // the record can be (or was) paused / resumed
    std::string message;  // carried out: subject + " 已经暂停!" / " 已经恢复!"; else empty
};

// zt: pause the current period of the record with that key ("√" -> "||"). Possible when the
// record exists, today is not after its end date, it is "√" and periodic. The record found
// becomes current (as for every command that locates by key).
PauseResult zt(ScheduleTable& schedule, std::string_view key, PauseMode mode, DateValue now);
// zthf: the reverse ("||" -> "√"), possible under the same conditions for a "||" record.
PauseResult zthf(ScheduleTable& schedule, std::string_view key, PauseMode mode, DateValue now);

// The activate/stop toggle of the current record: "" -> "√", "√" -> "", "||" -> "√"; "▉"
// (and any value the program does not write) stays. Returns whether 激活 changed.
bool ToggleActive(ScheduleTable& schedule);

// The question asked before all reminding is suspended.
inline constexpr std::string_view kPauseAllQuestion = "是否真的暂停所有日程?";

// The pause-all switch: one state shown by the options box and the tray item, off at every
// start, never saved. Switching it on asks first; a No leaves it off.
class PauseAllSwitch {
  public:
    using Confirm = std::function<bool(std::string_view question)>;

    bool on() const { return on_; }
    // The options box was ticked (wanted = true) or unticked. Returns the resulting state,
    // which both the box and the tray item show.
    bool set(bool wanted, const Confirm& confirm);
    // The tray item was chosen: flips the state, with the same question when switching on.
    bool flip(const Confirm& confirm) { return set(!on_, confirm); }

  private:
    bool on_ = false;
};

}  // namespace quillet
