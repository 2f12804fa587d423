#include "alerts/alert_steps.h"

#include <algorithm>
#include <cmath>

#include "core/date_text.h"

namespace quillet {

namespace {

// The minute as the snooze stamp has always counted it.
constexpr double kMinuteAsDays = 0.0006944444444444;

long long WholeSecond(DateValue value) {
    return std::llround(value * 86400.0);
}

}  // namespace

std::string SnoozeStamp(DateValue now, int minutes) {
    return FormatDateTimeSep(now + minutes * kMinuteAsDays, DateSep());
}

void HandOverAtClose(PendingAlerts& pending, size_t shownRows, const std::vector<bool>& ticked,
                     SnoozeList& snoozed, RemindedList& reminded) {
    const size_t rows = std::min(shownRows, pending.size());
    for (size_t i = 0; i < rows; ++i) {
        const PendingAlert& row = pending.rows[i];
        if (i < ticked.size() && ticked[i]) snoozed.append(row.subject, row.key, row.stamp);
    }
    for (size_t i = 0; i < rows; ++i) reminded.append(pending.rows[i].subject, pending.rows[i].key);
    pending.rows.erase(pending.rows.begin(), pending.rows.begin() + static_cast<long>(rows));
}

void SnoozeRearm::tick(const SnoozeList& snoozed, PendingAlerts& pending, DateValue now) {
    // The texts are compared at whole seconds, as the stamps are written.
    const long long second =
        WholeSecond(BaseStrToDateTime(FormatDateTimeSep(now, DateSep())).value_or(now));
    if (second == lastSecond_) return;  // a second tick within the same second
    // First tick, or the clock was set back: look at this second only.
    if (lastSecond_ < 0 || second < lastSecond_) lastSecond_ = second - 1;
    for (size_t i = 0; i < snoozed.rows.size(); ++i) {
        const SnoozedAlert& row = snoozed.rows[i];
        const long long dueSecond = WholeSecond(ParseDateTimeLoose(row.dueTime, now));
        // A row ticked long before the window closed arrives with its second already gone;
        // it comes back at once instead of never.
        const bool arrivedLate = i >= seenRows_ && dueSecond > 0 && dueSecond <= lastSecond_;
        if ((dueSecond > lastSecond_ && dueSecond <= second) || arrivedLate)
            pending.append(row.subject, row.key, "0");
    }
    lastSecond_ = second;
    seenRows_ = snoozed.rows.size();
}

}  // namespace quillet
