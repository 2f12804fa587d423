#include "views/view_query.h"

#include "calendar/lunar.h"
#include "core/helpers.h"

namespace quillet::views {

DateValue EarliestViewDay() {
    return EncodeDate(2010, 4, 15);
}

ViewFilters QueryFilters(const FilterBoxSettings& boxes) {
    return ViewFilters{boxes.periodic, boxes.daily, boxes.stopped};
}

std::vector<AgendaRow> QueryDay(ScheduleTable& schedule, DateValue day, const LunarYearList& lunar,
                                DateValue now, const ViewFilters& filters) {
    return CollectAgenda(schedule, DateOf(day), 1, lunar, now, filters);
}

DayList DayListOf(const std::vector<AgendaRow>& rows) {
    DayList list;
    list.keys.reserve(rows.size());
    list.subjects.reserve(rows.size());
    for (const AgendaRow& row : rows) {
        list.keys.push_back(row.key);
        list.subjects.push_back(row.displaySubject);
    }
    return list;
}

DayList MiniCalendarDayList(ScheduleTable& schedule, DateValue day, const LunarYearList& lunar,
                            DateValue now, const FilterBoxSettings& agendaBoxes) {
    return DayListOf(QueryDay(schedule, day, lunar, now, QueryFilters(agendaBoxes)));
}

std::optional<std::string> LunarJump(DateValue& date, const LunarYearList& lunar) {
    const CivilDate d = DecodeDate(date);
    const auto found = FindLunarDate(lunar, d.year, d.month, d.day, DateOf(date));
    if (!found) return LunarDateNotFoundMessage(d.year, d.month, d.day);
    date = DateOf(*found);
    return std::nullopt;
}

}  // namespace quillet::views
