// The month page "单月[日程查询]" without widgets: the MonthPageDate with its month stepping and
// clamp, the month build over the engine's query (MonthDates, MonthDayMarkers,
// MonthDaySubjects), the look of the 31 day buttons (captions, text colours, dots, the days a
// month lacks), the day selection (MonthSelectedDay) and its record list, the priority colour of
// a list row, and the hover's texts for the mini calendar.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/view_query.h"

namespace quillet::views {

struct Rgb {
    int red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Day button text: records on the day or not, weekday or weekend.
inline constexpr Rgb kDayEmpty{180, 180, 180};
inline constexpr Rgb kDayBusy{0, 0, 0};
inline constexpr Rgb kWeekendEmpty{250, 180, 180};
inline constexpr Rgb kWeekendBusy{250, 0, 0};
// Priority colours of the record list.
inline constexpr Rgb kUrgentColour{255, 0, 0};
inline constexpr Rgb kFairlyUrgentColour{150, 126, 0};
inline constexpr Rgb kNormalColour{11, 185, 3};

// The dot of a day button by its number of records.
enum class DayDot { None, Yellow, LightRed, Red, DarkRed };
DayDot DotForCount(size_t records);
Rgb DotColour(DayDot dot);  // the disc's core colour

inline constexpr int kDayButtons = 31;
// "ph01" ... "ph31"; the two digits at positions 3-4 are the day.
std::string DayButtonName(int day);
int DayOfButtonName(std::string_view name);

struct DayButtonLook {
    bool enabled = true;
    // Three caption lines: "5号", the lunar day or nothing, "周一" or " 一".
    std::array<std::string, 3> lines;
    DayDot dot = DayDot::None;
    Rgb text = kDayEmpty;
    // "休" or "班" in its colour, and "春节 休" for the tool tip; empty on an ordinary day.
    std::string mark;
    Rgb markColour{};
    std::string holiday;
};

// What the hover hands the mini calendar for a day.
struct DayPreview {
    std::string title;        // "2010年04月"
    std::string dayLine;      // "05 号"
    std::string lunarLine;    // "农:二月廿一 清明" and the lunar festival
    std::string weekdayLine;  // "星期一 " and the Gregorian festival (and the holiday)
    std::vector<std::string> subjects;
    std::string mark;  // "休", "班" or ""
    Rgb markColour{};
};
// The four header lines of a day as the mini calendar shows them (no subjects).
DayPreview DayHeader(DateValue day, const LunarYearList& lunar);

class MonthPageModel {
  public:
    // MonthPageDate: the page shows its month; its day is the selected day.
    DateValue date() const { return date_; }
    void setDate(DateValue date) { date_ = DateOf(date); }
    // "<<月" (-1) and "月>>" (+1): the same day in the next or previous month, or its last day.
    void stepMonth(int months);

    // The month build. Clamped: the date was before the earliest day and became it; nothing
    // was built (the page asks for another build).
    enum class Build { Built, Clamped };
    Build build(const ScheduleTable& schedule, const LunarYearList& lunar, DateValue now,
                const FilterBoxSettings& boxes, bool lunarCaptions);

    // The per-month lists; entry k-1 belongs to day k.
    const std::vector<std::string>& monthDates() const { return monthDates_; }
    const std::vector<std::vector<std::string>>& dayMarkers() const { return markers_; }
    const std::vector<std::vector<std::string>>& daySubjects() const { return subjects_; }
    const std::array<DayButtonLook, kDayButtons>& buttons() const { return buttons_; }

    // The day selection (a click on day k's button): MonthSelectedDay, the list's rows and,
    // when the day exists, the MonthPageDate. The page then draws that button raised.
    void selectDay(int day);
    int selectedDay() const { return selectedDay_; }  // MonthSelectedDay, 0-based; -1 before any
    int raisedDay() const { return raisedDay_; }
    const std::vector<std::string>& listRows() const { return listRows_; }
    // The keys behind the list's rows: the selected day's MonthDayMarkers entry.
    const std::vector<std::string>& listKeys() const;
    // The own days of the occurrences behind the list's rows (see DayList), line for line.
    const std::vector<DateValue>& listDays() const;

    // The text pane (Memo6): the 内容 of the record last clicked in the list, as lines. It is
    // emptied whenever the list comes to show another day or other records, so that it never
    // shows a record the list does not hold.
    const std::string& paneText() const { return paneText_; }
    void setPaneText(std::string text) { paneText_ = std::move(text); }

    // MonthMenuCell: the name of the button the day menu was opened on.
    const std::string& menuCell() const { return menuCell_; }
    void setMenuCell(std::string name) { menuCell_ = std::move(name); }

    // The date button's caption; "今天" is red while the date is today.
    std::string dateText() const;
    bool isToday(DateValue now) const;

    // The hover over day k; nothing when the month has no such day or nothing is built.
    std::optional<DayPreview> preview(int day, const LunarYearList& lunar) const;

  private:
    void lookOfButtons(const LunarYearList& lunar, bool lunarCaptions);
    void chooseDay(int day);
    // The pane is emptied when the list's day or keys differ from these.
    void emptyPaneUnlessSameList(DateValue day, const std::vector<std::string>& keys);

    DateValue date_ = EarliestViewDay();
    std::vector<std::string> monthDates_;
    std::vector<std::vector<std::string>> markers_;
    std::vector<std::vector<std::string>> subjects_;
    std::vector<std::vector<DateValue>> days_;
    std::array<DayButtonLook, kDayButtons> buttons_;
    int selectedDay_ = -1;
    int raisedDay_ = 0;
    std::vector<std::string> listRows_;
    std::string paneText_;
    std::string menuCell_;
};

// The colour a record-list row is drawn in: the record behind the row is found by its key when
// the list holds as many rows as the day has keys, else by its subject; its 内容's tags set
// the colour in the order 【紧急】, 【较急】, 【普通】. Black when no record is found (a record
// deleted since the build) or it carries no tag.
Rgb RowColour(const ScheduleTable& schedule, const std::vector<std::string>& keys, size_t rowCount,
              size_t row, std::string_view rowText);

// The mini calendar docked beside the main window for the hover, its bottom 2 pixels below the
// main window's bottom: against the main window's left edge where it fits there, else against
// its right edge, else on the side with more room; always wholly inside the available area of
// the screen (the screen without its panels).
struct ScreenRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};
ScreenRect DockBesideMainWindow(const ScreenRect& mainWindow, int miniWidth, int miniHeight,
                                const ScreenRect& available);
// Whether the hover remembers the mini calendar's place first ("总是显示小日历" ticked and the
// window neither docked beside the main window by a hover nor hidden above the screen).
bool RemembersMiniCalendarPlace(bool alwaysShow, const ScreenRect& mini,
                                const ScreenRect& mainWindow, bool dockedByHover = false);
// The hover's height of the mini calendar: its height for the lines, at most the height of the
// screen's available area, so that every line of a long day shows (beyond that a scroll bar).
int PreviewHeight(int wantedHeight, int availableHeight);

}  // namespace quillet::views
