#include "commands/desk_calendar_model.h"

#include "calendar/festivals.h"
#include "calendar/lunar.h"
#include "calendar/solar_terms.h"
#include "commands/holiday_look.h"
#include "commands/occurrence_commands.h"
#include "core/helpers.h"
#include "data/day_notes.h"
#include "engine/occurrence_exceptions.h"

namespace quillet::views {

std::string DeskHeaderText(DateValue day, const LunarYearList& lunar) {
    // Bytes 7 to 14 of the lunar text: the month's two digits, "月" and the day name; the
    // digits become the month's numeral (none for a day outside the lunar table), after 闰 in a
    // leap month.
    const std::string monthDay = GbSlice(GregorianToLunar(lunar, day), 6, 8);
    std::string numeral;
    try {
        numeral = LunarMonthNumeral(monthDay.substr(0, 2));
    } catch (...) {
    }
    return FormatDateSep(day, DateSep()) + "    农:" + LeapMark(lunar, day) + numeral +
           monthDay.substr(std::min<size_t>(2, monthDay.size())) + "   周" + WeekdayGlyph(day);
}

std::string DeskFestivalText(DateValue day, const LunarYearList& lunar) {
    const std::string text =
        Trim(getjr(kGregorianFestivals, day, lunar) + " " + getjr(kLunarFestivals, day, lunar) +
             " " + SolarTermName(day) + " " + HolidayLookOf(day).label());
    return text.empty() ? "无 节日 节气" : text;
}

DateValue DateOfDeskHeader(const std::string& header, DateValue now) {
    std::string text = ReplaceChar(header, "/", "-");
    const size_t lunar = text.find("农");
    if (lunar != std::string::npos) text.resize(lunar);
    return DateOf(ParseDateLoose(Trim(text), now));
}

void DeskCalendarModel::rebuild(const ScheduleTable& schedule, const LunarYearList& lunar,
                                DateValue now, const FilterBoxSettings& boxes, bool festivals,
                                DateValue day) {
    const DateValue first = DateOf(day);
    for (DeskBlock& b : blocks_) b = DeskBlock{};
    for (int i = 0; i < kDeskDays; ++i) {
        DeskBlock& b = blocks_[i];
        b.header = DeskHeaderText(first + i, lunar);
        // A worked weekend day is drawn as a working day, a day off as a weekend day.
        b.headerColour = IsRestDay(first + i) ? kDeskHeaderWeekend : kDeskHeaderWeekday;
        const HolidayLook holiday = HolidayLookOf(first + i);
        b.mark = holiday.text;
        b.markColour = holiday.colour;
    }
    // The eight days' records in one query, each day's in stored order.
    QueryOccurrences(schedule, SharedCompiledSchedule(), first, kDeskDays, lunar, now,
                     QueryFilters(boxes), [&](DateValue d, const std::vector<Occurrence>& hits) {
                         const auto i = static_cast<size_t>(DateOf(d) - first);
                         if (i >= blocks_.size()) return;
                         DeskBlock& b = blocks_[i];
                         b.rows.reserve(hits.size() + 1);
                         b.keys.reserve(hits.size());
                         ScheduleRecord scratch;
                         for (const Occurrence& hit : hits) {
                             const ScheduleRecord& r = schedule.record(hit.record);
                             b.rows.push_back(DisplaySubject(AsOccurrence(r, hit.change, scratch)));
                             b.keys.push_back(r.text(Field::Key));
                             b.days.push_back(editor::OwnDayOf(r, hit));
                         }
                     });
    const std::string today = FormatDateSep(now, DateSep());
    for (int i = 0; i < kDeskDays; ++i) {
        DeskBlock& b = blocks_[i];
        b.festival = DeskFestivalText(first + i, lunar);
        if (festivals && !ContainsText(b.festival, "无 节")) b.rows.push_back("节~ " + b.festival);
        b.listColour =
            FormatDateSep(first + i, DateSep()) == today ? kDeskTodayColour : kDeskListColour;
    }
    ++rebuilds_;
}

DateValue DeskCalendarModel::firstDate(DateValue now) const {
    return DateOfDeskHeader(blocks_[0].header, now);
}

DateValue DeskCalendarModel::blockDate(int block, DateValue now) const {
    if (block < 0 || block >= kDeskDays) return firstDate(now);
    return DateOfDeskHeader(blocks_[block].header, now);
}

void DeskCalendarModel::setCurrentList(int block, int row) {
    currentBlock_ = block;
    currentRow_ = row;
}

std::string DeskCalendarModel::currentKey() const {
    if (currentBlock_ < 0 || currentBlock_ >= kDeskDays || currentRow_ < 0) return {};
    const DeskBlock& b = blocks_[currentBlock_];
    if (static_cast<size_t>(currentRow_) >= b.keys.size()) return {};
    return b.keys[currentRow_];
}

// ---------------------------------------------------------------------------------------
// Notes

std::string NoteBoxName(int block) {
    return "Memo" + std::to_string(block + 1);
}

bool DeskNotes::isPending(int block) const {
    return ContainsText(LowerAscii(pending_), LowerAscii(NoteBoxName(block)));
}

void DeskNotes::edit(int block, std::string text) {
    if (block < 0 || block >= kDeskDays) return;
    NoteBox& box = boxes_[block];
    if (box.state == NoteBox::State::Unreadable) return;
    box.text = std::move(text);
    // One mark per box is enough: the save looks each box up in the text.
    if (!isPending(block)) pending_ += "," + NoteBoxName(block);
}

void DeskNotes::load(const std::filesystem::path& folder,
                     const std::array<DateValue, kDeskDays>& days) {
    std::string stillPending;
    for (int i = 0; i < kDeskDays; ++i) {
        NoteBox& box = boxes_[i];
        if (box.state == NoteBox::State::Unsaved) {
            stillPending += "," + NoteBoxName(i);
            continue;
        }
        box = NoteBox{};
        const DayNoteRead read = ReadDayNote(folder, days[i]);
        switch (read.status) {
            case DayNoteRead::Status::None:
                break;
            case DayNoteRead::Status::Ok:
                box.text = read.text;
                break;
            case DayNoteRead::Status::Undecodable:
                box.text = read.text;
                box.state = NoteBox::State::Undecodable;
                box.problem =
                    "这天的记事文件含有无法识别的字节，显示的是能读出的部分；"
                    "不修改它，文件就保持原样。";
                break;
            case DayNoteRead::Status::Failed:
                box.state = NoteBox::State::Unreadable;
                box.problem = read.error;
                break;
        }
    }
    pending_ = stillPending;
}

std::vector<std::string> DeskNotes::save(const std::filesystem::path& folder,
                                         const std::array<DateValue, kDeskDays>& days) {
    std::vector<std::string> failures;
    for (int i = 0; i < kDeskDays; ++i) {
        if (!isPending(i)) continue;
        NoteBox& box = boxes_[i];
        if (box.state == NoteBox::State::Unreadable) continue;
        // Before start-up has found the program folder there is nowhere to write to.
        const FileResult r = folder.empty() ? FileResult::Fail("程序文件夹还没有确定")
                                            : WriteDayNote(folder, days[i], box.text);
        if (r) {
            box.state = NoteBox::State::Clean;
            box.problem.clear();
            continue;
        }
        box.state = NoteBox::State::Unsaved;
        box.problem = "记事没有保存（" + FormatDateSep(days[i], "-") + "）：" + r.message;
        failures.push_back(box.problem);
    }
    return failures;
}

bool DeskNotes::hasUnsaved() const {
    for (const NoteBox& box : boxes_)
        if (box.state == NoteBox::State::Unsaved) return true;
    return false;
}

}  // namespace quillet::views
