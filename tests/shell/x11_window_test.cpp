// The shell's windows on a real X server with a real window manager, where what a user sees
// is decided: the main window's place when the program shows it again, and the mini calendar
// hidden at the top edge but for its strip.
#include <gtest/gtest.h>

#include <QCursor>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "shell_fixture.h"
#include "views/desk_calendar.h"
#include "views/mini_calendar.h"
#include "views/month_page.h"
#include "x_server.h"

namespace quillet::test {
extern bool gXServerUp;
extern std::string gXServerWhy;
}  // namespace quillet::test

namespace quillet::shell {
namespace {

class ShellOnX : public ShellTest {
  protected:
    // A window's place and size as the X server has it.
    QRect onScreen(const QWidget& w) {
        const auto out =
            test::XDoTool({QStringLiteral("getwindowgeometry"), QString::number(w.winId())});
        if (!out) return {};
        QRect r;
        for (QString line : out->split(QLatin1Char('\n'))) {
            line = line.trimmed();
            const QString value = line.section(QLatin1Char(' '), 1, 1);
            if (line.startsWith(QStringLiteral("Position:")))
                r.moveTopLeft({value.section(',', 0, 0).toInt(), value.section(',', 1, 1).toInt()});
            if (line.startsWith(QStringLiteral("Geometry:")))
                r.setSize({value.section('x', 0, 0).toInt(), value.section('x', 1, 1).toInt()});
        }
        return r;
    }
    // The main window's place as the X server has it ("Position: x,y").
    QString positionOnScreen() {
        const auto geometry =
            test::XDoTool({QStringLiteral("getwindowgeometry"), QString::number(main().winId())});
        if (!geometry) return {};
        for (const QString& line : geometry->split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QStringLiteral("Position:"))) return line.trimmed();
        return {};
    }
};

TEST_F(ShellOnX, OnARealDesktopTheMainWindowComesBackWhereTheUserLeftIt) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    // The user drags the window elsewhere: the window manager moves it.
    const QPoint before = main().pos();
    const QPoint target = before + QPoint(211, 97);
    ASSERT_TRUE(test::XDoTool({QStringLiteral("windowmove"), QString::number(main().winId()),
                               QString::number(target.x()), QString::number(target.y())}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main().pos() != before; }, 5000));
    const QPoint place = main().pos();
    const QString onScreen = positionOnScreen();

    // Every time, not only every other time (the task-bar button comes and goes with it).
    for (int round = 1; round <= 3; ++round) {
        main().close();  // to the tray
        ASSERT_FALSE(main().isVisible());
        fake.tray.handler(TrayActivation::LeftClick);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
        // The window manager has placed it by now; it must have put it where the user had it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return main().pos() == place; }, 3000)) << round;
        EXPECT_EQ(main().pos(), place) << round;
        // And so says the X server, once the window manager has framed it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return positionOnScreen() == onScreen; }, 3000)) << round;
        EXPECT_EQ(positionOnScreen().toStdString(), onScreen.toStdString()) << round;
    }
}

TEST_F(ShellOnX, TheHiddenMiniCalendarIsOffScreenButForItsStripAndDropsUnderThePointer) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    Start();
    views::MiniCalendar& mini = shell->miniCalendar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mini));
    // The pointer away from it: docked at the top edge. Openbox refuses the place above the
    // screen; what the X server shows must still be the strip and nothing more.
    ASSERT_TRUE(
        test::XDoTool({QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("400")}));
    auto stripOnly = [&] {
        mini.messageStep(QCursor::pos());
        const QRect r = onScreen(mini);
        return r.isValid() && r.bottom() + 1 == views::kMiniCalendarStrip;
    };
    EXPECT_TRUE(QTest::qWaitFor(stripOnly, 5000))
        << "on screen: " << onScreen(mini).y() << "+" << onScreen(mini).height();
    const QRect strip = onScreen(mini);
    EXPECT_EQ(strip.width(), views::kMiniCalendarWidth);
    // The pointer on the strip: the whole window at the top edge.
    ASSERT_TRUE(test::XDoTool(
        {QStringLiteral("mousemove"), QString::number(strip.x() + 20), QStringLiteral("1")}));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            mini.messageStep(QCursor::pos());
            const QRect r = onScreen(mini);
            return r.y() == 0 && r.height() == mini.place().height();
        },
        5000));
    EXPECT_GE(mini.place().height(), 230);
}

TEST_F(ShellOnX, ARisingReminderStandsAboveTheMiniCalendarMovedOverIt) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    Start();
    views::MiniCalendar& mini = shell->miniCalendar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mini));
    ReminderWindow& reminder = shell->reminderWindow();
    reminder.rise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reminder));
    // The user brings the mini calendar down from its strip and drags it over the reminder.
    mini.messageStep(QPoint(mini.place().left() + 20, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(mini).height() > 100; }, 5000));
    const QRect over = reminder.frameGeometry();
    ASSERT_TRUE(
        test::XDoTool({QStringLiteral("windowmove"), QString::number(mini.winId()),
                       QString::number(over.right() - 150), QString::number(over.top() + 20)}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return onScreen(mini).intersects(onScreen(reminder)); }, 5000));
    mini.messageStep(QPoint(5, 700));  // the pointer elsewhere: the calendar stays put
    // Its once-a-second raise, and a drop under the pointer, keep it under the reminder.
    for (int tick = 0; tick < 3; ++tick) {
        mini.clockTick();
        QTest::qWait(100);
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test::StandsAbove(reminder.winId(), mini.winId()); }, 3000));
    reminder.closeAlerts();
}

TEST_F(ShellOnX, TheHoverDocksTheMiniCalendarInsideTheScreenBesideAMainWindowAtTheEdge) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    {
        ScheduleTable stored;
        AddOneOff(stored, "one", EncodeDate(2026, 3, 12));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    // The main window near the screen's left edge: no room for the calendar on its left.
    main().move(60, 30);
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return onScreen(main()).left() < 175; }, 5000));
    main().lowerNotebook()->setCurrentIndex(3);
    auto* month = qobject_cast<views::MonthPage*>(main().lowerNotebook()->widget(3));
    ASSERT_TRUE(month);
    month->buildNow();
    views::DayButton* twelve = month->dayButton(12);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(twelve));
    const QPoint c = twelve->mapToGlobal(twelve->rect().center());
    ASSERT_TRUE(test::XDoTool(
        {QStringLiteral("mousemove"), QString::number(c.x()), QString::number(c.y())}));
    views::MiniCalendar& mini = shell->miniCalendar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mini.records().size() == 1; }, 5000));
    const QRect area = mini.screen()->availableGeometry();
    const QRect frame = main().frameGeometry();
    // As the X server has it: wholly on the screen, beside the main window, not over it.
    const auto docked = [&] {
        const QRect r = onScreen(mini);
        return r.isValid() && area.contains(r) && !r.intersects(frame) &&
               r.height() == mini.place().height();
    };
    EXPECT_TRUE(QTest::qWaitFor(docked, 5000))
        << "at " << onScreen(mini).x() << "," << onScreen(mini).y() << " main " << frame.x() << "-"
        << frame.right();
    // The pointer off the windows again for the tests after this one.
    test::XDoTool({QStringLiteral("mousemove"), QStringLiteral("1270"), QStringLiteral("790")});
}

TEST_F(ShellOnX, TheMiniCalendarsSelectedLineShowsOnTheScreen) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    {
        ScheduleTable stored;
        for (const char* subject : {"晨会", "午餐", "复盘"})
            AddOneOff(stored, subject, EncodeDate(2026, 3, 10));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    views::MiniCalendar& mini = shell->miniCalendar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mini));
    mini.refresh();
    ASSERT_EQ(mini.records().size(), 3);
    // The pointer on its strip brings it down; over it, it stays down. The second line selected.
    const int left = mini.place().left();
    ASSERT_TRUE(test::XDoTool(
        {QStringLiteral("mousemove"), QString::number(left + 20), QStringLiteral("1")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            mini.messageStep(QCursor::pos());
            return onScreen(mini).height() > 200;
        },
        5000));
    ASSERT_TRUE(test::XDoTool(
        {QStringLiteral("mousemove"), QString::number(left + 20), QStringLiteral("60")}));
    // The refreshes a drop asks for have run (each fills the list anew).
    QTest::qWait(400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !mini.refreshTimer()->isActive(); }, 3000));
    QListWidget* list = mini.list();
    list->setCurrentRow(1);
    ASSERT_TRUE(list->item(1)->isSelected());
    QTest::qWait(200);
    // What the screen shows at the right end of each line, past its text.
    auto shown = [&](int row) {
        const QRect r = list->visualItemRect(list->item(row));
        const QPoint at = list->viewport()->mapToGlobal(QPoint(r.right() - 6, r.center().y()));
        const QImage shot = mini.screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
        return shot.pixelColor(0, 0);
    };
    const views::Rgb fill = views::kMiniLineSelected;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shown(1) == QColor(fill.red, fill.green, fill.blue); }, 3000))
        << shown(1).name().toStdString();
    // A fill that stands out from the black of the other lines.
    const QColor seen = shown(1);
    EXPECT_GE(views::ContrastRatio({seen.red(), seen.green(), seen.blue()}, {}), 2.0);
    EXPECT_EQ(shown(2), QColor(Qt::black));
}

// What the X server shows of a widget.
QImage ShownOnScreen(const QWidget& w) {
    const QPoint at = w.mapToGlobal(QPoint());
    return w.screen()->grabWindow(0, at.x(), at.y(), w.width(), w.height()).toImage();
}

// Whether the screen shows the widget's 闰: what the X server shows of it changes when the
// text loses its 闰 and comes back when the text has it again.
template <typename Widget>
bool ScreenShowsLeapMark(Widget& w) {
    const QString text = w.text();
    if (!text.contains(QStringLiteral("闰"))) return false;
    QTest::qWait(300);
    const QImage with = ShownOnScreen(w);
    w.setText(QString(text).remove(QStringLiteral("闰")));
    const bool changed = QTest::qWaitFor([&] { return ShownOnScreen(w) != with; }, 3000);
    w.setText(text);
    return changed && QTest::qWaitFor([&] { return ShownOnScreen(w) == with; }, 3000);
}

// On a day of a leap month the mini calendar's lunar line and the desk calendar's header say 闰
// on the screen. With QUILLET_SCREENSHOTS naming a folder, both windows are kept
// there as pictures to look at.
TEST_F(ShellOnX, ALeapMonthsDayShowsItsLeapMarkOnTheScreen) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    fake.clock.set(EncodeDate(2025, 8, 1) + EncodeTime(9, 0, 0));  // 闰六月初八
    Start();
    views::MiniCalendar& mini = shell->miniCalendar();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mini));
    mini.refresh();
    // The pointer on its strip brings it down.
    auto bringDown = [&] {
        return test::XDoTool({QStringLiteral("mousemove"),
                              QString::number(mini.place().left() + 20), QStringLiteral("1")}) &&
               QTest::qWaitFor(
                   [&] {
                       mini.messageStep(QCursor::pos());
                       return onScreen(mini).height() > 200;
                   },
                   5000);
    };
    ASSERT_TRUE(bringDown());
    views::HeaderLine* lunarLine = mini.headerLine(2);
    EXPECT_TRUE(lunarLine->text().contains(QStringLiteral("闰六月初八")))
        << lunarLine->text().toStdString();
    // A refresh may write the line anew meanwhile, and the strip may have rolled up again
    // before the look (the X server then shows what lies behind it): the look is taken again
    // with the strip brought down and on top.
    mini.refreshTimer()->stop();
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        if (attempt > 0) {
            ASSERT_TRUE(bringDown());
            mini.raise();
        }
        shown = ScreenShowsLeapMark(*lunarLine);
    }
    EXPECT_TRUE(shown);
    const QImage miniShot = ShownOnScreen(mini);

    main().form1show();
    main().showDeskCalendar();
    auto& desk = static_cast<views::DeskCalendar&>(shell->deskCalendar());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    desk.raise();
    desk.activateWindow();
    QToolButton* today = desk.header(0);
    EXPECT_TRUE(today->text().contains(QStringLiteral("农:闰六月初八")))
        << today->text().toStdString();
    EXPECT_TRUE(ScreenShowsLeapMark(*today));

    if (const char* folder = std::getenv("QUILLET_SCREENSHOTS")) {
        const QString out = QString::fromLocal8Bit(folder);
        EXPECT_TRUE(miniShot.save(out + QStringLiteral("/leap-month-mini-calendar.png")));
        EXPECT_TRUE(
            ShownOnScreen(desk).save(out + QStringLiteral("/leap-month-desk-calendar.png")));
    }
}

}  // namespace
}  // namespace quillet::shell
