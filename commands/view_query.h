// The views' side of the engine's one query: the filter boxes as the query takes them, the
// earliest day a view shows, and one day's records (keys and display subjects), which the day
// agenda and the mini calendar share.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "data/schedule_table.h"
#include "data/settings.h"
#include "engine/occurrence_query.h"
#include "engine/view_protocol.h"

namespace quillet::views {

// No view shows a day before 2010-04-15: its lunar and festival tables start there.
DateValue EarliestViewDay();

ViewFilters QueryFilters(const FilterBoxSettings& boxes);

// The records of one day in stored order with their windows as rolled to the day, through the
// engine's query; compiled is the caller's cache of the table's compiled records.
std::vector<Occurrence> QueryDay(const ScheduleTable& schedule, CompiledSchedule& compiled,
                                 DateValue day, const LunarYearList& lunar, DateValue now,
                                 const ViewFilters& filters);

// A day's two parallel lists: the keys (标记) and the display subjects, line for line.
struct DayList {
    std::vector<std::string> keys;
    std::vector<std::string> subjects;
    // The occurrences' own days (for a moved one the day it was moved from), line for line.
    std::vector<DateValue> days;
};
DayList DayListOf(const ScheduleTable& schedule, const std::vector<Occurrence>& hits);

// The mini calendar's list of a day: the day agenda's query with the day agenda's boxes,
// without filling the agenda's own list.
DayList MiniCalendarDayList(const ScheduleTable& schedule, CompiledSchedule& compiled,
                            DateValue day, const LunarYearList& lunar, DateValue now,
                            const FilterBoxSettings& agendaBoxes);

// "跳到农历的这个日期": the picker's year, month and day read as a lunar date, searched from
// the picker's own date. On success date is the Gregorian day; otherwise the message to show.
std::optional<std::string> LunarJump(DateValue& date, const LunarYearList& lunar);

}  // namespace quillet::views
