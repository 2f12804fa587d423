#include "commands/day_agenda_model.h"

#include "calendar/lunar.h"
#include "commands/holiday_look.h"
#include "core/helpers.h"
#include "engine/occurrence_exceptions.h"

namespace quillet::views {

int TimeColumnWidth(std::string_view currentTimeText) {
    int width = 70;
    if (ContainsText(currentTimeText, "午")) width = 103;
    if (LowerAscii(currentTimeText).find('m') != std::string::npos) width = 90;
    return width;
}

std::string SoundFileName(std::string_view soundPath) {
    // Paths written here use "/", paths written on Windows "\\": either ends the folder.
    const std::string name = FileNameOfPath(soundPath);
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool DayAgendaModel::clamp() {
    if (day_ >= EarliestViewDay()) return false;
    day_ = EarliestViewDay();
    return true;
}

void DayAgendaModel::collect(const ScheduleTable& schedule, const LunarYearList& lunar,
                             DateValue now, const FilterBoxSettings& boxes) {
    const std::vector<Occurrence> hits =
        QueryDay(schedule, SharedCompiledSchedule(), day_, lunar, now, QueryFilters(boxes));
    list_ = DayListOf(schedule, hits);
    rows_.clear();
    rows_.reserve(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        ScheduleRecord scratch;
        const ScheduleRecord& r =
            AsOccurrence(schedule.record(hits[i].record), hits[i].change, scratch);
        // The window as rolled to the day; the time and the sound as the record holds them.
        rows_.push_back(DayAgendaRow{list_.subjects[i], FormatDateSep(hits[i].start, DateSep()),
                                     FormatDateSep(hits[i].end, DateSep()), ShownTimeText(r),
                                     SoundFileName(r.text(Field::SoundPath)), r.timeUnreadable()});
    }
}

std::string DayAgendaModel::dateText() const {
    return FormatDateSep(day_, DateSep());
}

std::string DayAgendaModel::weekdayLine(const LunarYearList& lunar) const {
    // The day's 休 or 班 with the holiday's name after the lunar date.
    const std::string holiday = HolidayLookOf(day_).label();
    return "周" + WeekdayGlyph(day_) + " 农:" + LunarDisplayText(lunar, day_) +
           (holiday.empty() ? "" : "  " + holiday);
}

bool DayAgendaModel::isToday(DateValue now) const {
    return dateText() == FormatDateSep(now, DateSep());
}

}  // namespace quillet::views
