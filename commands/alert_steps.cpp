#include "commands/alert_steps.h"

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

void HandOverRow(PendingAlerts& pending, size_t row, bool snoozed, SnoozeList& snoozedList,
                 RemindedList& reminded) {
    if (row >= pending.size()) return;
    const PendingAlert& alert = pending.rows[row];
    if (snoozed) snoozedList.append(alert.subject, alert.key, alert.stamp);
    reminded.append(alert.subject, alert.key);
    pending.rows.erase(pending.rows.begin() + static_cast<long>(row));
}

void SnoozeRearm::tick(SnoozeList& snoozed, PendingAlerts& pending, DateValue now) {
    // The texts are compared at whole seconds, as the stamps are written.
    const long long second =
        WholeSecond(BaseStrToDateTime(FormatDateTimeSep(now, DateSep())).value_or(now));
    if (second == lastSecond_) return;  // a second tick within the same second
    lastSecond_ = second;
    // Each row once, in the first tick at or after its second: a late or early timer tick, a
    // sleep or a clock set forward skips no row; a clock set back (by hand, or at the end of
    // daylight saving) passes the same seconds again without bringing a row back twice.
    for (SnoozedAlert& row : snoozed.rows) {
        if (row.cameBack) continue;
        const long long dueSecond = WholeSecond(ParseDateTimeLoose(row.dueTime, now));
        if (dueSecond <= 0 || dueSecond > second) continue;
        pending.append(row.subject, row.key, "0");
        row.cameBack = true;
    }
}

}  // namespace quillet
