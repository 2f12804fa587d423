// The desk calendar and the month chart on a real X server: a note typed on the keyboard into a
// day's box is in that day's file after the user pages on with the pointer, and a click on a
// chart mark shows its record in the detail bar.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "shell_fixture.h"
#include "views/desk_calendar.h"
#include "views/month_chart.h"
#include "views/month_page.h"
#include "x_server.h"

namespace quillet::test {
extern bool gXServerUp;
extern std::string gXServerWhy;
}  // namespace quillet::test

namespace quillet::shell {
namespace {

class CalendarWindowsOnX : public ShellTest {
  protected:
    static bool ClickAt(QWidget* w, QPoint local) {
        const QPoint c = w->mapToGlobal(local);
        return test::XDoTool({QStringLiteral("mousemove"), QString::number(c.x()),
                              QString::number(c.y()), QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }
    static bool Click(QWidget* w) { return ClickAt(w, w->rect().center()); }
};

TEST_F(CalendarWindowsOnX, ANoteTypedIsWrittenWhenTheUserPagesOnAndAMarkShowsItsRecord) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    {
        ScheduleTable stored;
        AddOneOff(stored, "meeting", EncodeDate(2026, 3, 12));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    main().showDeskCalendar();  // at the MonthPageDate, today
    auto& desk = static_cast<views::DeskCalendar&>(shell->deskCalendar());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    QPlainTextEdit* box = desk.noteBox(2);  // 12 March
    // The keys go where the X server's focus is, which follows the click on its own time; on a
    // busy machine a window that was mapped earlier can still take the focus after the click,
    // so the typing is tried again (into an emptied box) when nothing arrived.
    for (int attempt = 0; attempt < 3 && box->toPlainText() != "buy milk"; ++attempt) {
        box->clear();
        ASSERT_TRUE(Click(box));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return desk.isActiveWindow() && box->hasFocus(); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto focus = test::XDoTool({QStringLiteral("getwindowfocus")});
                return focus && focus->toULongLong() == desk.winId();
            },
            5000));
        ASSERT_TRUE(test::XDoTool({QStringLiteral("type"), QStringLiteral("--delay"),
                                   QStringLiteral("20"), QStringLiteral("buy milk")}));
        (void)QTest::qWaitFor([&] { return box->toPlainText() == "buy milk"; }, 5000);
    }
    ASSERT_EQ(box->toPlainText(), QStringLiteral("buy milk"));
    ASSERT_TRUE(Click(desk.findChild<QPushButton*>("BitBtn1")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return desk.model().firstDate(fake.clock.now()) == EncodeDate(2026, 3, 18); }, 5000));
    EXPECT_EQ(Read(dir / "记事" / "2026-03-12.t"), "buy milk\r\n");
    EXPECT_EQ(box->toPlainText(), QString());

    main().showMonthChart();
    auto& chart = static_cast<views::MonthChart&>(shell->monthChart());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    ASSERT_TRUE(chart.model().marked(0, 11));
    ASSERT_TRUE(ClickAt(chart.grid(), chart.grid()->cellRect(0, 11).center()));
    auto* subject = chart.findChild<QLineEdit*>("chartSubject");
    EXPECT_TRUE(QTest::qWaitFor([&] { return subject->text() == "meeting"; }, 5000));
    EXPECT_EQ(chart.model().largeColumn(), 11);
}

}  // namespace
}  // namespace quillet::shell
