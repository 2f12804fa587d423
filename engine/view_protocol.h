// How every calendar view sees the records: copy the ScheduleTable into the DisplayTable, warm
// the copy up with cyc3 at the first shown day minus 33 and minus 1, then for each shown day in
// ascending order roll the copy to that day and test every record. The user's records are never
// changed by looking.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "data/schedule_table.h"

namespace quillet {

// The three filter boxes of the views. A record governed by an unticked box is left out;
// one-off records always show, and "未激活" does not govern paused ("||") or expired ("▉") ones.
struct ViewFilters {
    bool multiDay = true;  // "多日循环": yearly, quarterly, lunar, monthly, every N >= 2, weekly
    bool singleDay = true;  // "单日" / "单日循环": every day (每天 "√")
    bool stopped = true;    // "未激活": stopped records (激活 empty)
};
bool PassesViewFilters(const ScheduleRecord& record, const ViewFilters& filters);

// 主题 with "★★" in front when 内容 holds "【紧急】", then "★" when it holds "【较急】".
std::string DisplaySubject(const ScheduleRecord& record);

// The record's time of day as the views and the scan use it (midnight when empty). A time text
// that cannot be read counts as midnight for the views' falls-on test only (the record is shown
// on the days of its window, marked); the scan never reminds such a record.
DateValue TimeOfRecord(const ScheduleRecord& record);

// 时间 as the list and the views show it: hh:mm:ss, or the stored text followed by
// kUnreadableTimeMark when it cannot be read.
std::string ShownTimeText(const ScheduleRecord& record);

// Copies the ScheduleTable into the DisplayTable and runs the two warm-up rolls for a view
// whose first shown day is first. now is what an empty date of a stored record reads from.
void PrepareViewTable(ScheduleTable& schedule, DisplayTable& display, DateValue first,
                      const LunarYearList& lunar, DateValue now);

// After the display table was rolled to day: the indices of the records that fall on it and
// pass the filters, in stored order.
std::vector<size_t> RecordsFallingOn(const DisplayTable& display, DateValue day,
                                     const ViewFilters& filters);

// The whole protocol for dayCount days from first: for each day, after its roll, visit is
// called with the day, the display table (rolled to that day) and the falling records.
using ViewDayVisitor =
    std::function<void(DateValue day, const DisplayTable& display, const std::vector<size_t>&)>;
void RunViewProtocol(ScheduleTable& schedule, DisplayTable& display, DateValue first, int dayCount,
                     const LunarYearList& lunar, DateValue now, const ViewFilters& filters,
                     const ViewDayVisitor& visit);

// One line of an agenda: a record on a day, with its window and time as rolled to that day.
struct AgendaRow {
    DateValue day = 0;
    std::string key;
    std::string displaySubject;
    std::string start;  // 开始日期, 结束日期 and 时间 as text
    std::string end;
    std::string time;             // ShownTimeText
    bool timeUnreadable = false;  // 时间 cannot be read: the record is never reminded
};
// The agenda rows of dayCount days from first: the views' protocol, computed by the occurrence
// query (engine/occurrence_query.h). An edit in progress on the table is posted first, as the
// views' copy does.
std::vector<AgendaRow> CollectAgenda(ScheduleTable& schedule, DateValue first, int dayCount,
                                     const LunarYearList& lunar, DateValue now,
                                     const ViewFilters& filters = {});

}  // namespace quillet
