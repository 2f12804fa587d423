// The calendar pages in the main window: their filter boxes from vq.ini and back, the editor's
// add showing on the visible page, a delete on one page reaching the other, the lunar-caption
// option and the hover that docks the mini calendar; the desk calendar and the month chart
// opened from the month page and the tray, their boxes kept in vq.ini, and the day notes
// being typed written at every end of the program.
#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "tests/shell/shell_fixture.h"
#include "views/day_agenda_page.h"
#include "views/desk_calendar.h"
#include "views/mini_calendar.h"
#include "views/month_chart.h"
#include "views/month_page.h"

namespace quillet::shell {
namespace {

class ViewsInShellTest : public ShellTest {
  protected:
    views::DayAgendaPage* agenda() {
        return qobject_cast<views::DayAgendaPage*>(main().lowerNotebook()->widget(2));
    }
    views::MonthPage* month() {
        return qobject_cast<views::MonthPage*>(main().lowerNotebook()->widget(3));
    }
};

TEST_F(ViewsInShellTest, PagesTakeTheirBoxesFromTheSettingsAndFollowTheTable) {
    {
        ScheduleTable stored;
        AddOneOff(stored, "one", EncodeDate(2026, 3, 12));
        AddOneOff(stored, "two", EncodeDate(2026, 3, 12));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Write(dir / "vq.ini", EncodeGb18030("[vq]\r\n显示停止的=1\r\n显示天周期_rl=0\r\n"));
    Start();
    ASSERT_TRUE(agenda());
    ASSERT_TRUE(month());
    EXPECT_EQ(main().lowerNotebook()->tabText(2), QStringLiteral("单日[日程查询]"));
    EXPECT_TRUE(agenda()->findChild<QCheckBox*>("CheckBox13")->isChecked());
    EXPECT_FALSE(month()->findChild<QCheckBox*>("CheckBox10")->isChecked());
    // Start-up put the agenda on today.
    EXPECT_EQ(agenda()->model().day(), EncodeDate(2026, 3, 10));

    // The month page shown: a change request, then the build of March 2026.
    main().form1show();
    main().lowerNotebook()->setCurrentIndex(3);
    ASSERT_TRUE(month()->buildTimer()->isActive());
    month()->buildNow();
    month()->clickDay(12);
    ASSERT_EQ(month()->recordList()->count(), 2);

    // Deleting one there reaches the day agenda, which shows the day at once.
    agenda()->showDay(EncodeDate(2026, 3, 12));
    ASSERT_EQ(agenda()->list()->model()->rowCount(), 2);
    month()->recordList()->item(0)->setSelected(true);
    for (QAction* a : month()->recordMenu()->actions())
        if (a->text() == QStringLiteral("删除 (del键 )")) a->trigger();
    EXPECT_EQ(state->schedule.recordCount(), 1u);
    EXPECT_EQ(agenda()->list()->model()->rowCount(), 1);
    main().finishBackup();
    std::vector<ScheduleRecord> saved;
    ASSERT_TRUE(LoadTableFile(dir / "user_bak.cds", saved));
    EXPECT_EQ(saved.size(), 1u);

    // The editor's add while the month page shows moves it to the record's end date.
    main().findChild<QCheckBox*>("lunarCalendarBox")->click();
    EXPECT_TRUE(month()->buildTimer()->isActive());
    month()->buildNow();
    EXPECT_EQ(month()->dayButton(1)->look().lines[2], "周日");
    QTest::keyClicks(editorPage()->findChild<QLineEdit*>("Edit1"), "Later");
    editorPage()->findChild<QToolButton*>("SpeedButton10")->click();
    EXPECT_EQ(month()->model().date(), EncodeDate(2026, 3, 10));
    month()->buildNow();
    EXPECT_EQ(month()->recordList()->count(), 1);

    // The boxes go back to vq.ini with the general save.
    agenda()->findChild<QCheckBox*>("CheckBox15")->click();
    main().close();
    const std::string ini = DecodeGb18030Lossy(Read(dir / "vq.ini"));
    for (const char* key : {"显示周期提醒=0", "显示停止的=1", "显示天周期_rl=0"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
}

TEST_F(ViewsInShellTest, HoverFillsAndDocksTheMiniCalendar) {
    {
        ScheduleTable stored;
        for (int i = 0; i < 10; ++i)
            AddOneOff(stored, "r" + std::to_string(i), EncodeDate(2026, 3, 12));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    main().form1show();
    main().lowerNotebook()->setCurrentIndex(3);
    month()->buildNow();
    month()->hoverDay(12);
    views::MiniCalendar& mini = shell->miniCalendar();
    ASSERT_EQ(mini.records().size(), 10);
    EXPECT_EQ(mini.header().value(0), QStringLiteral("2026年03月"));
    EXPECT_EQ(mini.header().value(1), QStringLiteral("12 号"));
    // Ten lines, each shown: taller than the 300 pixels of the design.
    EXPECT_GE(mini.height(), views::kMiniCalendarListTop + 10 * mini.lineHeight());
    // The main window at the screen's left edge: docked on its right, inside the screen.
    const QRect m = main().frameGeometry();
    EXPECT_GT(mini.x(), m.x());
    EXPECT_TRUE(mini.screen()->availableGeometry().contains(mini.geometry()));
    month()->hoverDay(13);
    EXPECT_EQ(mini.height(), 230);
}

TEST_F(ViewsInShellTest, DeskCalendarAndChartOpenAtTheMonthPageDateAndNotesSurviveTheEnd) {
    Write(dir / "vq.ini", EncodeGb18030("[vq]\r\n显示停止的_tl=1\r\n显示节_tl=0\r\n"
                                        "显示天周期_1m=0\r\n"));
    Start();
    auto& desk = static_cast<views::DeskCalendar&>(shell->deskCalendar());
    auto& chart = static_cast<views::MonthChart&>(shell->monthChart());
    EXPECT_TRUE(desk.findChild<QCheckBox*>("CheckBox13")->isChecked());
    EXPECT_FALSE(desk.findChild<QCheckBox*>("CheckBox1")->isChecked());
    EXPECT_FALSE(chart.findChild<QCheckBox*>("CheckBox10")->isChecked());

    // "台 历" and "分 布" open at the MonthPageDate.
    main().form1show();
    month()->showDate(EncodeDate(2026, 5, 20));
    month()->findChild<QToolButton*>("deskCalendarButton")->click();
    EXPECT_TRUE(desk.isVisible());
    EXPECT_EQ(desk.model().firstDate(fake.clock.now()), EncodeDate(2026, 5, 20));
    month()->findChild<QToolButton*>("monthChartButton")->click();
    EXPECT_EQ(chart.model().chartDate(fake.clock.now()), EncodeDate(2026, 5, 20));
    EXPECT_EQ(chart.model().highlightedColumn(), 19);

    // Closing the desk calendar writes its four keys and the chart's three.
    desk.findChild<QCheckBox*>("CheckBox13")->click();
    desk.noteBox(0)->setPlainText(QStringLiteral("关了还在"));
    desk.close();
    const std::string ini = DecodeGb18030Lossy(Read(dir / "vq.ini"));
    for (const char* key : {"显示停止的_tl=0", "显示节_tl=0", "显示天周期_1m=0"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
    EXPECT_EQ(Read(dir / "记事" / "2026-05-20.t"), EncodeGb18030("关了还在\r\n"));

    // The tray's "显示台历"; a note typed there is written when the session ends.
    for (QAction* a : main().trayMenu()->actions())
        if (a->text() == QStringLiteral("显示台历")) a->trigger();
    EXPECT_TRUE(desk.isVisible());
    desk.noteBox(1)->setPlainText(QStringLiteral("退出前写的"));
    main().endSession();
    EXPECT_EQ(Read(dir / "记事" / "2026-05-21.t"), EncodeGb18030("退出前写的\r\n"));
}

}  // namespace
}  // namespace quillet::shell
