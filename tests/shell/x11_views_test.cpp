// The month page on a real X server: the pointer a user moves and the buttons they press reach
// the day buttons as they do on a desktop (selection, hover into the mini calendar, day menu).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "commands/holiday_look.h"
#include "shell/about_window.h"
#include "shell_fixture.h"
#include "views/mini_calendar.h"
#include "views/month_chart.h"
#include "views/month_page.h"
#include "views/page_widgets.h"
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

// "只删除这一次" from the month page's list, with the real pointer: that one occurrence goes
// from the page and from user.cds at once; the series stays.
TEST_F(MonthPageOnX, DeleteOnlyThisOneFromTheListSkipsThatOccurrence) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    {
        ScheduleTable stored;
        AddOneOff(stored, "周四例会", EncodeDate(2026, 3, 5));
        stored.first();
        stored.setText(Field::Weekly, "四");
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    main().lowerNotebook()->setCurrentIndex(3);
    auto* month = qobject_cast<views::MonthPage*>(main().lowerNotebook()->widget(3));
    ASSERT_TRUE(month);
    month->buildNow();
    views::DayButton* twelve = month->dayButton(12);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(twelve));
    ASSERT_TRUE(PointAt(twelve));
    ASSERT_TRUE(Press(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return month->recordList()->count() == 1; }, 5000));
    // The right button on the row opens the record menu with the three commands.
    QListWidget* list = month->recordList();
    const QRect row = list->visualItemRect(list->item(0));
    const QPoint at = list->viewport()->mapToGlobal(row.center());
    ASSERT_TRUE(test::XDoTool(
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    ASSERT_TRUE(Press(3));
    QMenu* menu = month->recordMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000));
    QAction* skip = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("只删除这一次") && a->isVisible()) skip = a;
    ASSERT_TRUE(skip);
    const QPoint item = menu->mapToGlobal(menu->actionGeometry(skip).center());
    ASSERT_TRUE(test::XDoTool(
        {QStringLiteral("mousemove"), QString::number(item.x()), QString::number(item.y())}));
    ASSERT_TRUE(Press(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));
    // Gone from the day at once, and in the file that another copy would read.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            month->buildNow();
            return month->model().dayMarkers()[11].empty();
        },
        5000));
    EXPECT_EQ(month->model().dayMarkers()[18].size(), 1u) << "the 19th stays";
    std::vector<ScheduleRecord> onDisk;
    ASSERT_TRUE(LoadTableFile(dir / "user.cds", onDisk));
    ASSERT_EQ(onDisk.size(), 1u);
    const OccurrenceExceptions& ex = onDisk[0].rules().exceptions;
    ASSERT_EQ(ex.changes.size(), 1u);
    EXPECT_EQ(ex.changes[0].day, EncodeDate(2026, 3, 12));
    EXPECT_TRUE(ex.changes[0].skipped);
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
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return test::StandsAbove(chart.winId(), main().winId()); }, 5000));
    // The mark of the 12th, then "修改".
    chart.clickCell(0, 11);
    ASSERT_EQ(chart.model().selectedKey(), "会议-key");
    chart.findChild<QPushButton*>("chartModifyButton")->click();
    EXPECT_EQ(main().upperNotebook()->currentIndex(), 0);
    EXPECT_EQ(editorPage()->model().form().subject, "会议");
    // The window manager now stacks the main window above the chart.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test::StandsAbove(main().winId(), chart.winId()); }, 5000));
    chart.close();
}

// February 2027 on the month page as the X server shows it: the nine days off of 春节 carry a
// red 休 in their corner, the worked Sunday the 14th a dark blue 班 and the colour of a working
// day; an ordinary day has no mark.
TEST_F(MonthPageOnX, February2027ShowsTheDaysOffAndTheWorkedSunday) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    main().lowerNotebook()->setCurrentIndex(3);
    auto* month = qobject_cast<views::MonthPage*>(main().lowerNotebook()->widget(3));
    ASSERT_TRUE(month);
    month->showDate(EncodeDate(2027, 2, 1));
    month->buildNow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(month->dayButton(14)));
    // The start-up splash goes, as it does after its seconds, and the server redraws.
    QTest::qWait(200);
    shell->aboutWindow().hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell->aboutWindow().isVisible(); }, 5000));
    QTest::qWait(500);
    const QImage shot = main().screen()->grabWindow(main().winId()).toImage();
    ASSERT_FALSE(shot.isNull());
    // QUILLET_TEST_PICTURES names a folder that keeps the picture for a person to look at.
    if (const QString keep = qEnvironmentVariable("QUILLET_TEST_PICTURES"); !keep.isEmpty())
        shot.save(keep + QStringLiteral("/month-page-february-2027.png"));
    // The mark's corner of a day button: how many of its pixels are near the colour.
    auto count = [&](int day, QColor want) {
        QWidget* b = month->dayButton(day);
        const QPoint at = b->mapTo(&main(), QPoint(0, 0)) * shot.devicePixelRatio();
        int n = 0;
        for (int y = at.y(); y < at.y() + 20; ++y)
            for (int x = at.x(); x < at.x() + 20; ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                         std::abs(c.blue() - want.blue()) <
                     90;
            }
        return n;
    };
    const QColor off = views::ToQColor(views::kDayOffMark);
    const QColor worked = views::ToQColor(views::kWorkedDayMark);
    for (int day : {5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_GT(count(day, off), 5) << day;
    EXPECT_GT(count(14, worked), 5);
    EXPECT_EQ(count(14, off), 0);
    for (int day : {4, 15, 20}) EXPECT_EQ(count(day, off) + count(day, worked), 0) << day;
    EXPECT_EQ(month->dayButton(14)->toolTip().toStdString(), "春节 班");
    EXPECT_EQ(month->model().buttons()[13].text, views::kDayEmpty);
}

// The calendar pages as laid out on a real X server (and again at 200 % scale, see the
// CMake file): nothing over anything else, no text cut by the control it is in.
class CalendarPagesOnX : public ShellTest {
  protected:
    static void ExpectApart(const std::vector<QWidget*>& widgets) {
        for (size_t i = 0; i < widgets.size(); ++i)
            for (size_t j = i + 1; j < widgets.size(); ++j)
                EXPECT_FALSE(widgets[i]->geometry().intersects(widgets[j]->geometry()))
                    << T(widgets[i]->objectName()) << " over " << T(widgets[j]->objectName());
    }
    static std::string T(const QString& s) { return s.toStdString(); }
    // A control whose caption fits it, and which lies wholly inside its parent.
    static void ExpectWhole(QWidget* w, const QString& caption) {
        const int needed = w->fontMetrics().horizontalAdvance(caption);
        EXPECT_LE(needed, w->width()) << T(w->objectName());
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << T(w->objectName());
    }
};

TEST_F(CalendarPagesOnX, TheMonthPageAndTheDayAgendaAreLaidOutWithoutOverlap) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    {
        ScheduleTable stored;
        for (int i = 0; i < 7; ++i)
            AddOneOff(stored, "会议" + std::to_string(i), EncodeDate(2026, 3, 8));
        for (int i = 0; i < 40; ++i)
            AddOneOff(stored, "今日事项" + std::to_string(i), EncodeDate(2026, 3, 10));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    main().lowerNotebook()->setCurrentIndex(3);
    auto* month = qobject_cast<views::MonthPage*>(main().lowerNotebook()->widget(3));
    ASSERT_TRUE(month);
    month->buildNow();
    month->clickDay(8);
    QTest::qWait(50);

    // The day grid keeps its whole width beside the side panel: column 8 and its dots show.
    QWidget* grid = month->dayButton(1)->parentWidget();
    QWidget* side = month->findChild<QWidget*>("Image3");
    ASSERT_TRUE(side);
    EXPECT_EQ(grid->width(), 481);
    EXPECT_GE(side->geometry().left(), grid->geometry().right() + 1);
    EXPECT_LE(month->dayButton(8)->geometry().right(), grid->width() - 1);
    // No button over another, whether raised or not, and their captions whole.
    std::vector<QWidget*> buttons;
    for (int day = 1; day <= 31; ++day) buttons.push_back(month->dayButton(day));
    for (const char* name : {"deskCalendarButton", "monthChartButton"}) {
        auto* b = month->findChild<QToolButton*>(name);
        ASSERT_TRUE(b);
        ExpectWhole(b, b->text());
        buttons.push_back(b);
    }
    ExpectApart(buttons);
    // The side panel's controls inside it.
    for (const char* name : {"CheckBox8", "CheckBox10", "CheckBox7"}) {
        auto* box = month->findChild<QCheckBox*>(name);
        ASSERT_TRUE(box);
        EXPECT_TRUE(side->rect().contains(box->geometry())) << name;
        EXPECT_GE(box->width(), box->sizeHint().width()) << name;
    }
    // The record list: rows as high as the font's lines, and only whole rows in view.
    QListWidget* list = month->recordList();
    ASSERT_EQ(list->count(), 7);
    const int row = list->visualItemRect(list->item(0)).height();
    EXPECT_GE(row, list->fontMetrics().height());
    EXPECT_EQ(list->viewport()->height() % row, 0) << list->viewport()->height() << " / " << row;

    // The day agenda with more rows than it shows: a vertical scroll bar, no horizontal one.
    main().lowerNotebook()->setCurrentIndex(2);
    auto* agenda = main().lowerNotebook()->widget(2)->findChild<QTableView*>("elist");
    ASSERT_TRUE(agenda);
    ASSERT_TRUE(QTest::qWaitFor([&] { return agenda->model()->rowCount() == 40; }, 3000));
    QTest::qWait(50);
    EXPECT_TRUE(agenda->verticalScrollBar()->isVisible());
    EXPECT_FALSE(agenda->horizontalScrollBar()->isVisible())
        << agenda->horizontalHeader()->length() << " wide in " << agenda->viewport()->width();
    EXPECT_GE(agenda->rowHeight(0), agenda->fontMetrics().height());
}

}  // namespace
}  // namespace quillet::shell
