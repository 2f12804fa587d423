// The day agenda "单日[日程查询]" without widgets: the agenda's day, its rebuild (the clamp to the
// earliest day, then the engine's query for the day shown), the five columns of each row, the
// DayAgendaKeys and display subjects, and the texts of the date display, weekday line and
// "【今天】".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/view_query.h"

namespace quillet::views {

// One row of the record list: "主题" (display subject), "开始日期", "结束日期", "提醒时间"
// and "声音(执行对像)" (the sound's file name without its folder).
struct DayAgendaRow {
    std::string subject;
    std::string start;
    std::string end;
    std::string time;
    std::string sound;
    bool timeUnreadable = false;  // shown marked: such a record is never reminded
};

// "提醒时间" is 70 pixels wide; 103 when the table's current record's time text carries "午"
// (上午/下午), then 90 when it carries an "m" (AM/PM).
int TimeColumnWidth(std::string_view currentTimeText);

// The file name of a sound address, without its folder ("D:\\Music\\a.mp3" gives "a.mp3").
std::string SoundFileName(std::string_view soundPath);

class DayAgendaModel {
  public:
    DateValue day() const { return day_; }
    // The picker: no rebuild by itself.
    void setDay(DateValue day) { day_ = DateOf(day); }

    // Before the earliest day the day becomes the earliest: true when that happened (the
    // rebuild then lists the earliest day).
    bool clamp();
    // The day query with the fill flag: rows, keys and subjects from the engine's query.
    void collect(const ScheduleTable& schedule, const LunarYearList& lunar, DateValue now,
                 const FilterBoxSettings& boxes);

    const std::vector<DayAgendaRow>& rows() const { return rows_; }
    // DayAgendaKeys: line i is the key of row i.
    const std::vector<std::string>& keys() const { return list_.keys; }
    // The rows' occurrences' own days (see DayList).
    const std::vector<DateValue>& days() const { return list_.days; }
    const std::vector<std::string>& subjects() const { return list_.subjects; }

    // The date display: the day as the short date text.
    std::string dateText() const;
    // "周五 农:2010年03月初五" ("农:2025年闰06月初八" in a leap month).
    std::string weekdayLine(const LunarYearList& lunar) const;
    // "【今天】" is red while the day is today.
    bool isToday(DateValue now) const;

  private:
    DateValue day_ = EarliestViewDay();
    std::vector<DayAgendaRow> rows_;
    DayList list_;
};

}  // namespace quillet::views
