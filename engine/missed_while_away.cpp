#include "engine/missed_while_away.h"

#include <algorithm>
#include <map>

#include "core/text.h"
#include "engine/view_protocol.h"

namespace quillet {

std::vector<MissedOccurrence> MissedWhileAway(ScheduleTable& schedule, DateValue lastScan,
                                              DateValue now, const LunarYearList& lunar) {
    std::vector<MissedOccurrence> found;
    if (!(now - lastScan > 1.0)) return found;  // the first scan's catch-up covers it all
    const DateValue exactSpan = 120.0 / 86400.0;
    const DateValue first = std::max(DateOf(lastScan), DateOf(now) - kMissedLookBackDays);
    const int days = static_cast<int>(DateOf(now) - first) + 1;
    try {
        DisplayTable display;
        RunViewProtocol(
            schedule, display, first, days, lunar, now, ViewFilters{},
            [&](DateValue day, const DisplayTable& table, const std::vector<size_t>& hits) {
                for (size_t i : hits) {
                    const ScheduleRecord& r = table.record(i);
                    if (r.text(Field::Active) != kActiveOn || r.timeUnreadable()) continue;
                    if (Trim(r.asText(Field::StartDate)).empty()) continue;
                    const DateValue moment = day + TimeOfRecord(r);
                    if (!(moment > lastScan)) continue;
                    const bool exact = r.text(Field::Exact) == kMark;
                    if (!(moment + (exact ? exactSpan : 1.0) < now)) continue;
                    // Reminded after all (another copy ran meanwhile): not missed.
                    if (const auto own = schedule.find(r.text(Field::Key))) {
                        const ScheduleRecord& mine = schedule.record(*own);
                        if (!Trim(mine.asText(Field::RemindedAt)).empty() &&
                            mine.asDate(Field::RemindedAt, now) >= moment)
                            continue;
                    }
                    found.push_back({moment, DisplaySubject(r), r.text(Field::Key)});
                }
            });
    } catch (const std::exception&) {
        // A record no rule can roll ends the looking, not the start-up; what was found stays.
    }
    std::stable_sort(
        found.begin(), found.end(),
        [](const MissedOccurrence& a, const MissedOccurrence& b) { return a.moment < b.moment; });
    if (now - lastScan > kMissedEachUpToDays) {
        std::map<std::string, size_t> last;
        for (size_t i = 0; i < found.size(); ++i) last[found[i].key] = i;
        std::vector<MissedOccurrence> kept;
        for (size_t i = 0; i < found.size(); ++i)
            if (last[found[i].key] == i) kept.push_back(found[i]);
        found = std::move(kept);
    }
    return found;
}

}  // namespace quillet
