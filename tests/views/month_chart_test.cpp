// The month chart offscreen: the headers a month lacks and the weekend colours, bars for the
// periods found in the month (rolled during the month, clipped at its ends, seventeen on one
// day), mark colours and tool tips, the selected cell with its details and "修改", stepping,
// and the header's double click.
#include "views/month_chart.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "tests/views/views_fixture.h"
#include "views/page_widgets.h"

namespace quillet::views::test {
namespace {

class MonthChartTest : public ::testing::Test, public ViewFixture {
  public:
    void make() {
        WindowLinks l{links()};
        l.bringMainWindow = [this] { ++broughtBack; };
        l.setMonthPageDate = [this](DateValue d) { monthPageDates.push_back(d); };
        l.monthChangeRequest = [this] { ++monthRequests; };
        chart = std::make_unique<MonthChart>(std::move(l), boxes);
    }
    const MonthChartModel& m() { return chart->model(); }
    // The marked days (1-based) of a row.
    std::vector<int> marks(int row) {
        std::vector<int> days;
        for (int c = 0; c < kChartColumns; ++c)
            if (m().marked(row, c)) days.push_back(c + 1);
        return days;
    }
    // The days (1-based) whose cells in any row carry the record's key.
    std::vector<int> daysOf(const std::string& key) {
        std::vector<int> days;
        for (int c = 0; c < kChartColumns; ++c)
            for (int r = 0; r < kChartRows; ++r)
                if (m().cellKey(r, c) == key) {
                    days.push_back(c + 1);
                    break;
                }
        return days;
    }
    std::vector<int> Days(int from, int to) {
        std::vector<int> d;
        for (int i = from; i <= to; ++i) d.push_back(i);
        return d;
    }

    std::unique_ptr<MonthChart> chart;
    int broughtBack = 0, monthRequests = 0;
    std::vector<DateValue> monthPageDates;
};

TEST_F(MonthChartTest, HeadersOfTheDaysAMonthHasInTheirColours) {
    make();
    struct Case {
        DateValue date;
        bool d29, d30, d31;
    } cases[] = {{D(2011, 2, 10), false, false, false},
                 {D(2012, 2, 10), true, false, false},
                 {D(2012, 4, 10), true, true, false},
                 {D(2012, 5, 10), true, true, true}};
    for (const Case& c : cases) {
        chart->show1m(c.date);
        EXPECT_EQ(m().headers()[28].visible, c.d29);
        EXPECT_EQ(m().headers()[29].visible, c.d30);
        EXPECT_EQ(m().headers()[30].visible, c.d31);
    }
    // May 2012: the 5th is a Saturday, the 7th a Monday.
    EXPECT_EQ(m().headers()[4].colour, kChartWeekendColour);
    EXPECT_EQ(m().headers()[6].colour, kChartHeaderColour);
    EXPECT_EQ(T(chart->windowTitle()), "全月 日程分布图 2012-05-10");
    EXPECT_EQ(m().chartDate(fake.clock.now()), D(2012, 5, 10));
    // Stepping reads the month back from the caption.
    chart->findChild<QPushButton*>("nextMonthButton")->click();
    EXPECT_EQ(T(chart->windowTitle()), "全月 日程分布图 2012-06-01");
    chart->findChild<QPushButton*>("previousMonthButton")->click();
    chart->findChild<QPushButton*>("previousMonthButton")->click();
    EXPECT_EQ(m().chartDate(fake.clock.now()), D(2012, 4, 1));
    chart->show1m(D(2010, 12, 5));
    chart->findChild<QPushButton*>("nextMonthButton")->click();
    EXPECT_EQ(m().chartDate(fake.clock.now()), D(2011, 1, 1));
}

TEST_F(MonthChartTest, EachPeriodOfTheMonthIsABarInTheFirstRowWithRoom) {
    add({.subject = "跨月", .start = D(2010, 3, 28), .end = D(2010, 4, 3)});
    add({.subject = "跨年", .start = D(2010, 12, 28), .end = D(2011, 1, 5)});
    // Weekly on Wednesday: a new period every week.
    add({.subject = "周三", .start = D(2010, 4, 7), .weekly = "三"});
    make();
    chart->show1m(D(2010, 4, 20));
    EXPECT_EQ(marks(0), (std::vector<int>{1, 2, 3, 7, 14, 21, 28}));
    EXPECT_EQ(m().cellKey(0, 0), "跨月-key");
    EXPECT_EQ(m().cellKey(0, 6), "周三-key");
    EXPECT_EQ(m().rowKeys().size(), 5u);  // one for 跨月, four Wednesdays
    EXPECT_EQ(m().rowKeys()[1], "周三-key@2010-04-07@2010-04-07");
    chart->show1m(D(2010, 3, 1));
    EXPECT_EQ(daysOf("跨月-key"), Days(28, 31));
    chart->show1m(D(2010, 12, 1));
    EXPECT_EQ(daysOf("跨年-key"), Days(28, 31));
    chart->show1m(D(2011, 1, 1));
    EXPECT_EQ(daysOf("跨年-key"), Days(1, 5));
    EXPECT_EQ(m().cellKey(0, 0), "跨年-key");
    // Found first, the 6th to 8th take row 1; the Wednesday in them goes to row 2.
    add({.subject = "长", .start = D(2010, 4, 6), .end = D(2010, 4, 8)});
    chart->show1m(D(2010, 4, 1));
    EXPECT_EQ(daysOf("长-key"), Days(6, 8));
    EXPECT_EQ(m().cellKey(0, 5), "长-key");
    EXPECT_EQ(marks(1), (std::vector<int>{7}));
}

TEST_F(MonthChartTest, AQuarterlyWindowFillsTheWholeMonthItCovers) {
    add({.subject = "季度", .start = D(2011, 1, 10), .end = D(2011, 3, 20), .yearly = "季"});
    add({.subject = "周三", .start = D(2011, 2, 2), .weekly = "三"});
    make();
    chart->show1m(D(2011, 2, 1));
    EXPECT_EQ(marks(0), Days(1, 28));
    EXPECT_EQ(marks(1), (std::vector<int>{2, 9, 16, 23}));
}

TEST_F(MonthChartTest, SeventeenRecordsOnOneDayFillSixteenRows) {
    for (int i = 0; i < 17; ++i)
        add({.subject = "会" + std::to_string(i),
             .start = D(2012, 4, 15),
             .content = i == 2 ? "【紧急】" : (i == 3 ? "普通, 也紧急" : (i == 4 ? "普通" : ""))});
    make();
    chart->show1m(D(2012, 4, 1));
    for (int row = 0; row < kChartRows; ++row) EXPECT_EQ(marks(row), (std::vector<int>{15}));
    EXPECT_EQ(m().rowKeys().size(), 17u);  // the seventeenth counts as placed, undrawn
    EXPECT_EQ(m().cellKey(15, 14), "会15-key");
    EXPECT_EQ(m().markColour(0, 14), kMarkPlain);
    EXPECT_EQ(m().markColour(2, 14), kMarkUrgent);
    EXPECT_EQ(m().markColour(3, 14), kMarkUrgent);
    EXPECT_EQ(m().markColour(4, 14), kMarkNormal);
    EXPECT_EQ(m().toolTip(2, 14), "会2 ·03-14");
    EXPECT_EQ(m().toolTip(2, 13), "");
}

TEST_F(MonthChartTest, ACellShowsItsRecordAndHeadersTakeTheMonthPageToTheirDay) {
    add({.subject = "会议", .start = D(2010, 6, 14), .end = D(2010, 6, 16), .content = "普通"});
    make();
    chart->show1m(D(2010, 6, 1));
    chart->clickCell(3, 3);  // empty: nothing
    EXPECT_EQ(m().selectedKey(), "");
    // A click on the grid where the mark is.
    const QRect cell = chart->grid()->cellRect(0, 14);
    QTest::mouseClick(chart->grid(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(m().selectedKey(), "会议-key");
    EXPECT_EQ(m().largeRow(), 0);
    EXPECT_EQ(m().largeColumn(), 14);
    EXPECT_EQ(m().detail(), (ChartDetail{"会议", "2010-06-14", "2010-06-16", "12:00:00"}));
    // The selection survives a build; the large mark does not.
    chart->show1m(D(2010, 6, 1));
    EXPECT_EQ(m().selectedKey(), "会议-key");
    EXPECT_EQ(m().largeRow(), -1);
    chart->modify();
    EXPECT_EQ(editor.model().form().subject, "会议");

    // Header 15: one click highlights, two within 200 ms show the day on the month page.
    chart->clickHeader(14);
    EXPECT_EQ(m().highlightedColumn(), 14);
    EXPECT_TRUE(monthPageDates.empty());
    QTest::mouseClick(chart->grid(), Qt::LeftButton, {}, chart->grid()->cellRect(-1, 14).center());
    ASSERT_EQ(monthPageDates.size(), 1u);
    EXPECT_EQ(monthPageDates[0], D(2010, 6, 15));
    EXPECT_EQ(monthRequests, 1);
    EXPECT_EQ(broughtBack, 1);

    // Opened from the month page on 2010-04-20: April, column 20 highlighted.
    chart->openAt(D(2010, 4, 20));
    EXPECT_EQ(m().chartDate(fake.clock.now()), D(2010, 4, 20));
    EXPECT_EQ(m().highlightedColumn(), 19);
}

TEST_F(MonthChartTest, EveryBuildStartsFlatButARefreshOnActivationKeepsTheRaisedColumn) {
    make();
    chart->openAt(D(2027, 1, 8));
    ASSERT_EQ(m().highlightedColumn(), 7);
    auto button = [&](const char* name) { return chart->findChild<QPushButton*>(name); };
    // "下一月", "上一月" and a filter box each build anew: no column stays raised.
    button("nextMonthButton")->click();
    EXPECT_EQ(m().highlightedColumn(), -1);
    chart->clickHeader(7);
    button("previousMonthButton")->click();
    EXPECT_EQ(m().highlightedColumn(), -1);
    chart->clickHeader(7);
    chart->findChild<QCheckBox*>("CheckBox8")->click();
    EXPECT_EQ(m().highlightedColumn(), -1);
    // Coming back to the window rebuilds the same month: the column the user raised stays.
    chart->doubleClickTimer()->stop();
    chart->clickHeader(3);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(chart.get(), &activate);
    EXPECT_EQ(m().highlightedColumn(), 3);
}

}  // namespace
}  // namespace quillet::views::test
