#include "commands/month_page_model.h"

#include <algorithm>

#include "calendar/festivals.h"
#include "calendar/lunar.h"
#include "calendar/solar_terms.h"
#include "commands/holiday_look.h"
#include "commands/occurrence_commands.h"
#include "core/helpers.h"
#include "engine/occurrence_exceptions.h"

namespace quillet::views {

namespace {

const std::vector<std::string> kNoKeys;

std::string Year4(const CivilDate& c) {
    return ZeroPadLeft(std::to_string(c.year), 4);
}
std::string Month2(const CivilDate& c) {
    return ZeroPadLeft(std::to_string(c.month), 2);
}

// The two characters of the lunar day name that follow the first "月" of the lunar text.
std::string LunarDayOf(const std::string& lunarText) {
    const size_t month = lunarText.find("月");
    if (month == std::string::npos) return {};
    return GbSlice(std::string_view(lunarText).substr(month + std::string_view("月").size()), 0, 4);
}

bool IsWeekend(const std::string& glyph) {
    return glyph == "六" || glyph == "日";
}

}  // namespace

DayDot DotForCount(size_t records) {
    switch (records) {
        case 0:
        case 1:
            return DayDot::None;
        case 2:
            return DayDot::Yellow;
        case 3:
            return DayDot::LightRed;
        case 4:
            return DayDot::Red;
        default:
            return DayDot::DarkRed;
    }
}

Rgb DotColour(DayDot dot) {
    switch (dot) {
        case DayDot::Yellow:
            return {255, 246, 0};
        case DayDot::LightRed:
            return {255, 126, 126};
        case DayDot::Red:
            return {255, 0, 0};
        case DayDot::DarkRed:
            return {119, 0, 0};
        case DayDot::None:
            break;
    }
    return {};
}

std::string DayButtonName(int day) {
    return "ph" + ZeroPadLeft(std::to_string(day), 2);
}

int DayOfButtonName(std::string_view name) {
    if (name.size() < 4) return 0;
    return TryStrToInt(name.substr(2, 2)).value_or(0);
}

void MonthPageModel::stepMonth(int months) {
    const CivilDate c = DecodeDate(date_);
    int y = c.year;
    int m = c.month + months;
    while (m < 1) {
        m += 12;
        --y;
    }
    while (m > 12) {
        m -= 12;
        ++y;
    }
    date_ = SafeEncodeDate(static_cast<unsigned>(y), static_cast<unsigned>(m),
                           static_cast<unsigned>(c.day));
}

MonthPageModel::Build MonthPageModel::build(const ScheduleTable& schedule,
                                            const LunarYearList& lunar, DateValue now,
                                            const FilterBoxSettings& boxes, bool lunarCaptions) {
    const DateValue earliest = ParseDateLoose("2010" + DateSep() + "04" + DateSep() + "15", now);
    if (earliest > date_) {
        date_ = earliest;
        return Build::Clamped;
    }

    // What the list showed before: the pane keeps its text only for the same list.
    const DateValue shownDay = date_;
    const std::vector<std::string> shownKeys = listKeys();
    listRows_.clear();
    monthDates_.clear();
    const CivilDate c = DecodeDate(date_);
    const std::string prefix = Year4(c) + DateSep() + Month2(c) + DateSep();
    // Every day the short-date conversion accepts, up to the first it refuses.
    for (int i = 1; i <= kDayButtons; ++i) {
        const std::string text = prefix + std::to_string(i);
        if (!BaseStrToDate(text)) break;
        monthDates_.push_back(text);
    }

    markers_.assign(monthDates_.size(), {});
    subjects_.assign(monthDates_.size(), {});
    days_.assign(monthDates_.size(), {});
    if (!monthDates_.empty()) {
        const DateValue first = DateOf(ParseDateLoose(monthDates_.front(), now));
        // finddateRL for every day at once: the month's one query hands over each day's
        // records in stored order.
        QueryOccurrences(schedule, SharedCompiledSchedule(), first,
                         static_cast<int>(monthDates_.size()), lunar, now, QueryFilters(boxes),
                         [&](DateValue day, const std::vector<Occurrence>& hits) {
                             const auto index = static_cast<size_t>(DateOf(day) - first);
                             if (index >= markers_.size()) return;
                             ScheduleRecord scratch;
                             for (const Occurrence& hit : hits) {
                                 const ScheduleRecord& r = schedule.record(hit.record);
                                 markers_[index].push_back(r.text(Field::Key));
                                 days_[index].push_back(editor::OwnDayOf(r, hit));
                                 subjects_[index].push_back(
                                     DisplaySubject(AsOccurrence(r, hit.change, scratch)));
                             }
                         });
    }

    lookOfButtons(lunar, lunarCaptions);
    const int day = c.day;
    chooseDay(day >= 1 && day <= kDayButtons && buttons_[day - 1].enabled ? day : 28);
    emptyPaneUnlessSameList(shownDay, shownKeys);
    return Build::Built;
}

void MonthPageModel::lookOfButtons(const LunarYearList& lunar, bool lunarCaptions) {
    const CivilDate c = DecodeDate(date_);
    for (int k = 1; k <= kDayButtons; ++k) {
        DayButtonLook& look = buttons_[k - 1];
        look = DayButtonLook{};
        const auto day = TryEncodeDate(c.year, c.month, k);
        if (!day || static_cast<size_t>(k) > subjects_.size()) {
            // A day the month lacks: disabled, captionless, unmarked.
            look.enabled = false;
            continue;
        }
        const std::string weekday = WeekdayGlyph(*day);
        look.lines[0] = std::to_string(k) + "号";
        if (lunarCaptions) {
            // A leap month's days say so: "闰初八".
            look.lines[1] = LeapMark(lunar, *day) + LunarDayOf(GregorianToLunar(lunar, *day));
            look.lines[2] = "周" + weekday;
        } else {
            look.lines[2] = " " + weekday;
        }
        const size_t records = subjects_[k - 1].size();
        look.dot = DotForCount(records);
        const HolidayLook holiday = HolidayLookOf(*day);
        look.mark = holiday.text;
        look.markColour = holiday.colour;
        look.holiday = holiday.label();
        // A worked weekend day is drawn as a working day, a day off as a weekend day.
        if (holiday.mark != DayMark::kNone ? IsRestDay(*day) : IsWeekend(weekday))
            look.text = records ? kWeekendBusy : kWeekendEmpty;
        else
            look.text = records ? kDayBusy : kDayEmpty;
    }
}

void MonthPageModel::emptyPaneUnlessSameList(DateValue day, const std::vector<std::string>& keys) {
    if (DateOf(day) != DateOf(date_) || keys != listKeys()) paneText_.clear();
}

void MonthPageModel::selectDay(int day) {
    const DateValue shownDay = date_;
    const std::vector<std::string> shownKeys = listKeys();
    chooseDay(day);
    emptyPaneUnlessSameList(shownDay, shownKeys);
}

void MonthPageModel::chooseDay(int day) {
    raisedDay_ = day;
    if (day >= 1 && static_cast<size_t>(day) <= subjects_.size()) {
        selectedDay_ = day - 1;
        listRows_ = subjects_[selectedDay_];
        const CivilDate c = DecodeDate(date_);
        if (const auto d = TryEncodeDate(c.year, c.month, day)) date_ = *d;
    } else {
        listRows_.clear();
    }
}

const std::vector<DateValue>& MonthPageModel::listDays() const {
    static const std::vector<DateValue> kNoDays;
    if (selectedDay_ < 0 || static_cast<size_t>(selectedDay_) >= days_.size()) return kNoDays;
    return days_[selectedDay_];
}

const std::vector<std::string>& MonthPageModel::listKeys() const {
    if (selectedDay_ < 0 || static_cast<size_t>(selectedDay_) >= markers_.size()) return kNoKeys;
    return markers_[selectedDay_];
}

std::string MonthPageModel::dateText() const {
    return FormatDateSep(date_, DateSep());
}

bool MonthPageModel::isToday(DateValue now) const {
    return dateText() == FormatDateSep(now, DateSep());
}

DayPreview DayHeader(DateValue day, const LunarYearList& lunar) {
    const DateValue date = DateOf(day);
    const CivilDate c = DecodeDate(date);
    DayPreview p;
    p.title = Year4(c) + "年" + Month2(c) + "月";
    p.dayLine = ZeroPadLeft(std::to_string(c.day), 2) + " 号";
    // Bytes 7 to 14 of the lunar text: the month's two digits, "月" and the day name.
    const std::string lunarMonthDay = GbSlice(GregorianToLunar(lunar, date), 6, 8);
    const std::string digits = lunarMonthDay.substr(0, 2);
    std::string numeral;
    try {
        numeral = LunarMonthNumeral(digits);
    } catch (...) {
    }
    p.lunarLine = Trim("农:" + LeapMark(lunar, date) + numeral +
                       lunarMonthDay.substr(std::min<size_t>(2, lunarMonthDay.size())) + " " +
                       SolarTermName(date)) +
                  " " + getjr(kLunarFestivals, date, lunar);
    p.weekdayLine = "星期" + WeekdayGlyph(date) + " " + getjr(kGregorianFestivals, date, lunar);
    const HolidayLook holiday = HolidayLookOf(date);
    if (!holiday.name.empty()) p.weekdayLine = Trim(p.weekdayLine) + " " + holiday.label();
    p.mark = holiday.text;
    p.markColour = holiday.colour;
    return p;
}

std::optional<DayPreview> MonthPageModel::preview(int day, const LunarYearList& lunar) const {
    if (subjects_.empty() || day < 1 || static_cast<size_t>(day) > subjects_.size())
        return std::nullopt;
    const CivilDate c = DecodeDate(date_);
    const auto date = TryEncodeDate(c.year, c.month, day);
    if (!date) return std::nullopt;
    DayPreview p = DayHeader(*date, lunar);
    p.subjects = subjects_[day - 1];
    return p;
}

Rgb RowColour(const ScheduleTable& schedule, const std::vector<std::string>& keys, size_t rowCount,
              size_t row, std::string_view rowText) {
    std::optional<size_t> index;
    if (keys.size() == rowCount) {
        if (row < keys.size()) index = schedule.find(keys[row]);
    } else {
        for (size_t i = 0; i < schedule.recordCount() && !index; ++i)
            if (schedule.record(i).text(Field::Subject) == rowText) index = i;
    }
    Rgb colour{};
    if (!index) return colour;
    const std::string& content = schedule.record(*index).text(Field::Content);
    if (ContainsText(content, kTagUrgent)) colour = kUrgentColour;
    if (ContainsText(content, kTagFairlyUrgent)) colour = kFairlyUrgentColour;
    if (ContainsText(content, kTagNormal)) colour = kNormalColour;
    return colour;
}

ScreenRect DockBesideMainWindow(const ScreenRect& mainWindow, int miniWidth, int miniHeight,
                                const ScreenRect& available) {
    const int areaRight = available.left + available.width;
    const int areaBottom = available.top + available.height;
    const int mainRight = mainWindow.left + mainWindow.width;
    int left = mainWindow.left - miniWidth;
    if (left < available.left) {
        // No room on the left: the right side where it fits there, else the roomier side.
        if (mainRight + miniWidth <= areaRight ||
            areaRight - mainRight > mainWindow.left - available.left)
            left = mainRight;
    }
    left = std::max(available.left, std::min(left, areaRight - miniWidth));
    int top = mainWindow.top + mainWindow.height - miniHeight + 2;
    top = std::max(available.top, std::min(top, areaBottom - miniHeight));
    return ScreenRect{left, top, miniWidth, miniHeight};
}

bool RemembersMiniCalendarPlace(bool alwaysShow, const ScreenRect& mini,
                                const ScreenRect& mainWindow, bool dockedByHover) {
    if (!alwaysShow || dockedByHover) return false;
    return (mini.top < mainWindow.top && mini.top > -10) || mini.left > mainWindow.left;
}

int PreviewHeight(int wantedHeight, int availableHeight) {
    return availableHeight > 0 ? std::min(wantedHeight, availableHeight) : wantedHeight;
}

}  // namespace quillet::views
