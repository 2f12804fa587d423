#include "commands/view_query.h"

#include "calendar/lunar.h"
#include "commands/occurrence_commands.h"
#include "core/helpers.h"
#include "engine/occurrence_exceptions.h"

namespace quillet::views {

DateValue EarliestViewDay() {
    return EncodeDate(2010, 4, 15);
}

ViewFilters QueryFilters(const FilterBoxSettings& boxes) {
    return ViewFilters{boxes.periodic, boxes.daily, boxes.stopped};
}

std::vector<Occurrence> QueryDay(const ScheduleTable& schedule, CompiledSchedule& compiled,
                                 DateValue day, const LunarYearList& lunar, DateValue now,
                                 const ViewFilters& filters) {
    std::vector<Occurrence> found;
    QueryOccurrences(schedule, compiled, DateOf(day), 1, lunar, now, filters,
                     [&found](DateValue, const std::vector<Occurrence>& hits) { found = hits; });
    return found;
}

DayList DayListOf(const ScheduleTable& schedule, const std::vector<Occurrence>& hits) {
    DayList list;
    list.keys.reserve(hits.size());
    list.subjects.reserve(hits.size());
    ScheduleRecord scratch;
    for (const Occurrence& hit : hits) {
        const ScheduleRecord& r = schedule.record(hit.record);
        list.keys.push_back(r.text(Field::Key));
        list.subjects.push_back(DisplaySubject(AsOccurrence(r, hit.change, scratch)));
        list.days.push_back(editor::OwnDayOf(r, hit));
    }
    return list;
}

DayList MiniCalendarDayList(const ScheduleTable& schedule, CompiledSchedule& compiled,
                            DateValue day, const LunarYearList& lunar, DateValue now,
                            const FilterBoxSettings& agendaBoxes) {
    return DayListOf(schedule,
                     QueryDay(schedule, compiled, day, lunar, now, QueryFilters(agendaBoxes)));
}

std::optional<std::string> LunarJump(DateValue& date, const LunarYearList& lunar) {
    const CivilDate d = DecodeDate(date);
    const auto found = FindLunarDate(lunar, d.year, d.month, d.day, DateOf(date));
    if (!found) return LunarDateNotFoundMessage(d.year, d.month, d.day);
    date = DateOf(*found);
    return std::nullopt;
}

}  // namespace quillet::views
