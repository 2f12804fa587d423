// The lunar texts of the views on a day of a leap month and on the same day of its ordinary
// month (lunar 2025 has a leap sixth month): every text the user reads says 闰 for the leap
// month, the texts are otherwise as before.
#include <gtest/gtest.h>

#include "commands/day_agenda_model.h"
#include "commands/desk_calendar_model.h"
#include "commands/editor_model.h"
#include "commands/month_page_model.h"
#include "core/date_text.h"

namespace quillet::views {
namespace {

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

TEST(LunarTexts, ALeapMonthSaysSoInEveryView) {
    struct Case {
        DateValue day;
        const char* agenda;   // the day agenda's weekday line
        const char* desk;     // the desk calendar's day header, after the date
        const char* preview;  // the month page's tool tip and the mini calendar's lunar line
        const char* caption;  // the month page's day button
        const char* editor;   // the editor's lunar label
    } cases[] = {
        {EncodeDate(2025, 8, 1), "周五 农:2025年闰06月初八", "    农:闰六月初八   周五",
         "农:闰六月初八", "闰初八", "闰06月初八"},
        {EncodeDate(2025, 7, 2), "周三 农:2025年06月初八", "    农:六月初八   周三", "农:六月初八",
         "初八", "06月初八"},
        {EncodeDate(2025, 7, 25), "周五 农:2025年闰06月初一", "    农:闰六月初一   周五",
         "农:闰六月初一", "闰初一", "闰06月初一"},
        {EncodeDate(2025, 8, 23), "周六 农:2025年07月初一", "    农:七月初一   周六", "农:七月初一",
         "初一", "07月初一"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatDateSep(c.day, "-"));
        DayAgendaModel agenda;
        agenda.setDay(c.day);
        EXPECT_EQ(agenda.weekdayLine(Lunar()), c.agenda);
        EXPECT_EQ(DeskHeaderText(c.day, Lunar()), FormatDateSep(c.day, DateSep()) + c.desk);
        EXPECT_EQ(DayHeader(c.day, Lunar()).lunarLine.rfind(c.preview, 0), 0u)
            << DayHeader(c.day, Lunar()).lunarLine;

        MonthPageModel page;
        page.setDate(c.day);
        page.build(ScheduleTable{}, Lunar(), c.day, FilterBoxSettings{}, true);
        EXPECT_EQ(page.buttons()[DecodeDate(c.day).day - 1].lines[1], c.caption);

        editor::EditorModel editor(Lunar(), c.day);
        EXPECT_EQ(editor.lunarMonthDay(c.day), c.editor);
    }
}

}  // namespace
}  // namespace quillet::views
