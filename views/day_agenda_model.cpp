#include "views/day_agenda_model.h"

#include <unordered_map>

#include "calendar/lunar.h"
#include "core/helpers.h"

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

void DayAgendaModel::collect(ScheduleTable& schedule, const LunarYearList& lunar, DateValue now,
                             const FilterBoxSettings& boxes) {
    const std::vector<AgendaRow> found = QueryDay(schedule, day_, lunar, now, QueryFilters(boxes));
    list_ = DayListOf(found);
    rows_.clear();
    rows_.reserve(found.size());
    // The sound is not part of the query's rows and never changes by rolling: one walk of the
    // table finds it for every listed key.
    std::unordered_map<std::string_view, std::string> sounds;
    for (const AgendaRow& row : found) sounds.emplace(row.key, std::string());
    if (!sounds.empty()) {
        for (size_t i = 0; i < schedule.recordCount(); ++i) {
            const ScheduleRecord& r = schedule.record(i);
            const auto it = sounds.find(r.text(Field::Key));
            if (it != sounds.end() && it->second.empty())
                it->second = SoundFileName(r.text(Field::SoundPath));
        }
    }
    for (const AgendaRow& row : found)
        rows_.push_back(DayAgendaRow{row.displaySubject, row.start, row.end, row.time,
                                     sounds[row.key], row.timeUnreadable});
}

std::string DayAgendaModel::dateText() const {
    return FormatDateSep(day_, DateSep());
}

std::string DayAgendaModel::weekdayLine(const LunarYearList& lunar) const {
    return "周" + WeekdayGlyph(day_) + " 农:" + GregorianToLunar(lunar, day_);
}

bool DayAgendaModel::isToday(DateValue now) const {
    return dateText() == FormatDateSep(now, DateSep());
}

}  // namespace quillet::views
