// The 休 and 班 marks of the calendar views' models, around 春节 2027: the month page's day
// buttons, the desk calendar's and the month chart's day headers, the mini calendar's header and
// the day agenda's weekday line; a worked Sunday is drawn as a working day, a day off as a rest
// day.
#include "commands/holiday_look.h"

#include <gtest/gtest.h>

#include "commands/day_agenda_model.h"
#include "commands/desk_calendar_model.h"
#include "commands/month_chart_model.h"
#include "commands/month_page_model.h"

namespace quillet::views {
namespace {

TEST(HolidayLook, ViewsMarkTheDaysOffAndWorkedDaysOfFebruary2027) {
    const ScheduleTable table;
    const LunarYearList& lunar = LunarYearList::Shipped();
    const DateValue now = EncodeDate(2027, 1, 3);
    const FilterBoxSettings boxes;

    MonthPageModel page;
    page.setDate(EncodeDate(2027, 2, 1));
    ASSERT_EQ(page.build(table, lunar, now, boxes, true), MonthPageModel::Build::Built);
    MonthChartModel chart;
    chart.build(table, lunar, now, boxes, EncodeDate(2027, 2, 1));
    DeskCalendarModel desk;
    desk.rebuild(table, lunar, now, boxes, true, EncodeDate(2027, 2, 8));

    struct Case {
        int day;
        std::string mark;
        bool rest;  // drawn as a weekend day
        std::string holiday;
    };
    const Case cases[] = {
        {4, "", false, ""},            // Thursday
        {5, "休", true, "春节 休"},    // Friday off
        {6, "休", true, "春节 休"},    // Saturday off
        {8, "休", true, "春节 休"},    // Monday off
        {14, "班", false, "春节 班"},  // Sunday worked
        {15, "", false, ""},           // Monday
        {20, "", true, ""},            // an ordinary Saturday
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.day);
        const DateValue day = EncodeDate(2027, 2, k.day);
        const DayButtonLook& b = page.buttons()[k.day - 1];
        EXPECT_EQ(b.mark, k.mark);
        EXPECT_EQ(b.holiday, k.holiday);
        EXPECT_EQ(b.text, k.rest ? kWeekendEmpty : kDayEmpty);
        if (!k.mark.empty()) {
            EXPECT_EQ(b.markColour, k.mark == "休" ? kDayOffMark : kWorkedDayMark);
        }

        const ChartHeader& h = chart.headers()[k.day - 1];
        EXPECT_EQ(h.mark, k.mark);
        EXPECT_EQ(h.colour, k.rest ? kChartWeekendColour : kChartHeaderColour);

        const DayPreview header = DayHeader(day, lunar);
        EXPECT_EQ(header.mark, k.mark);
        EXPECT_EQ(header.weekdayLine.find(k.holiday) != std::string::npos, true);

        DayAgendaModel agenda;
        agenda.setDay(day);
        const std::string line = agenda.weekdayLine(lunar);
        EXPECT_EQ(k.holiday.empty() || line.find("  " + k.holiday) != std::string::npos, true)
            << line;
        if (k.holiday.empty()) {
            EXPECT_EQ(line.find("春节"), std::string::npos) << line;
        }

        if (k.day >= 8 && k.day < 16) {
            const DeskBlock& d = desk.blocks()[k.day - 8];
            EXPECT_EQ(d.mark, k.mark);
            EXPECT_EQ(d.headerColour, k.rest ? kDeskHeaderWeekend : kDeskHeaderWeekday);
            EXPECT_EQ(k.holiday.empty() || d.festival.find(k.holiday) != std::string::npos, true)
                << d.festival;
        }
    }
    // Without any arrangement the same days are ordinary.
    PutHolidaysInForce(HolidayCalendar());
    EXPECT_EQ(HolidayLookOf(EncodeDate(2027, 2, 8)).text, "");
    EXPECT_FALSE(IsRestDay(EncodeDate(2027, 2, 8)));
    EXPECT_TRUE(IsRestDay(EncodeDate(2027, 2, 14)));
    PutHolidaysInForce(HolidayCalendar::Shipped());
}

}  // namespace
}  // namespace quillet::views
