#include "engine/pause.h"

#include <exception>

namespace quillet {
namespace {

PauseResult ChangePause(ScheduleTable& schedule, std::string_view key, PauseMode mode,
                        DateValue now, std::string_view from, std::string_view to,
                        std::string_view message) {
    PauseResult result;
    try {
        schedule.post();
        if (!schedule.locate(key)) return result;
        // The current period is over: the next roll moves the record on, nothing to pause.
        if (DateOf(now) > schedule.asDate(Field::EndDate, now)) return result;
        if (schedule.text(Field::Active) != from) return result;
        if (!schedule.isPeriodic()) return result;
        result.possible = true;
        if (mode == PauseMode::kCheck) return result;
        schedule.edit();
        schedule.setText(Field::Active, to);
        schedule.post();
        result.message = schedule.text(Field::Subject) + std::string(message);
    } catch (const std::exception&) {
        schedule.cancel();
        result = {};
    }
    return result;
}

}  // namespace

PauseResult zt(ScheduleTable& schedule, std::string_view key, PauseMode mode, DateValue now) {
    return ChangePause(schedule, key, mode, now, kActiveOn, kActivePaused, " 已经暂停!");
}

PauseResult zthf(ScheduleTable& schedule, std::string_view key, PauseMode mode, DateValue now) {
    return ChangePause(schedule, key, mode, now, kActivePaused, kActiveOn, " 已经恢复!");
}

bool ToggleActive(ScheduleTable& schedule) {
    schedule.post();
    if (schedule.isEmpty()) return false;
    const std::string& active = schedule.text(Field::Active);
    std::string_view next;
    if (active.empty() || active == kActivePaused)
        next = kActiveOn;
    else if (active == kActiveOn)
        next = kActiveStopped;
    else
        return false;
    schedule.edit();
    schedule.setText(Field::Active, next);
    schedule.post();
    return true;
}

bool PauseAllSwitch::set(bool wanted, const Confirm& confirm) {
    if (wanted && !on_) wanted = confirm && confirm(kPauseAllQuestion);
    on_ = wanted;
    return on_;
}

}  // namespace quillet
