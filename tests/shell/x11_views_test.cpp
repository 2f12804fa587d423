// The month page on a real X server: the pointer a user moves and the buttons they press reach
// the day buttons as they do on a desktop (selection, hover into the mini calendar, day menu).
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "views/mini_calendar.h"
#include "shell_fixture.h"
#include "views/month_chart.h"
#include "views/month_page.h"
#include "x_server.h"

namespace quillet::test {
extern bool gXServerUp;
extern std::string gXServerWhy;
}  // namespace quillet::test

namespace quillet::shell {
namespace {

class MonthPageOnX : public ShellTest {
  protected:
    // The pointer to the middle of a widget, as the user moves it.
    static bool PointAt(QWidget* w) {
        const QPoint c = w->mapToGlobal(w->rect().center());
        return test::XDoTool(
                   {QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())})
            .has_value();
    }
    static bool Press(int button) {
        return test::XDoTool({QStringLiteral("click"), QString::number(button)}).has_value();
    }
};

TEST_F(MonthPageOnX, RealPointerSelectsADayPreviewsItAndOpensTheDayMenu) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    {
        ScheduleTable stored;
        AddOneOff(stored, "one", EncodeDate(2026, 3, 12));
        AddOneOff(stored, "two", EncodeDate(2026, 3, 12));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    main().lowerNotebook()->setCurrentIndex(3);
    auto* month = qobject_cast<views::MonthPage*>(main().lowerNotebook()->widget(3));
    ASSERT_TRUE(month);
    month->buildNow();  // the build its 100 ms timer would run
    views::DayButton* twelve = month->dayButton(12);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(twelve));

    // Onto day 12: the hover fills the mini calendar with the day's records.
    ASSERT_TRUE(PointAt(twelve));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shell->miniCalendar().records().size() == 2; }, 5000));
    // A left click selects the day and lists its records.
    ASSERT_TRUE(Press(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return month->model().selectedDay() == 11; }, 5000));
    EXPECT_EQ(month->recordList()->count(), 2);
    EXPECT_FALSE(twelve->autoRaise());
    // The right button opens the day menu over the day.
    ASSERT_TRUE(Press(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return month->dayMenu()->isVisible(); }, 5000));
    EXPECT_EQ(month->model().menuCell(), "ph12");
    month->dayMenu()->close();
}

TEST_F(MonthPageOnX, ARecordOpenedFromTheChartShowsInTheEditorInFrontOfTheChart) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    {
        ScheduleTable stored;
        AddOneOff(stored, "会议", EncodeDate(2026, 3, 12));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    main().upperNotebook()->setCurrentIndex(1);
    main().showMonthChart();
    auto& chart = static_cast<views::MonthChart&>(shell->monthChart());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::StandsAbove(chart.winId(), main().winId()); }, 5000));
    // The mark of the 12th, then "修改".
    chart.clickCell(0, 11);
    ASSERT_EQ(chart.model().selectedKey(), "会议-key");
    chart.findChild<QPushButton*>("chartModifyButton")->click();
    EXPECT_EQ(main().upperNotebook()->currentIndex(), 0);
    EXPECT_EQ(editorPage()->model().form().subject, "会议");
    // The window manager now stacks the main window above the chart.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return test::StandsAbove(main().winId(), chart.winId()); }, 5000));
    chart.close();
}

}  // namespace
}  // namespace quillet::shell
