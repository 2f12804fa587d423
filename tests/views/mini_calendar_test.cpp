// The desktop mini calendar offscreen: today's lines and records, the option off, the other way
// of hiding where the window manager refuses a place above the screen, and the list menu.
#include "views/mini_calendar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "platform/session_platform.h"
#include "tests/views/views_fixture.h"
#include "views/page_widgets.h"

namespace quillet::views::test {
namespace {

class MiniCalendarTest : public ::testing::Test, public ViewFixture {
  public:
    Settings settings;
    std::unique_ptr<MiniCalendar> mini;
    std::optional<QRect> real;  // what the "display server" says; nothing: trust the toolkit
    QRect mainFrame{200, 150, 700, 500};
    int viewRebuilds = 0;
    int mainShown = 0;
    std::vector<DateValue> deskOpened;

    void make() {
        MiniCalendarLinks l{links()};
        l.mainWindowFrame = [this] { return mainFrame; };
        l.availableArea = [] { return ScreenRect{0, 0, 1280, 800}; };
        l.overMonthGrid = [](const QPoint&) { return false; };
        l.showMainWindowOnEditor = [this] { ++mainShown; };
        l.openDeskCalendarAt = [this](DateValue d) { deskOpened.push_back(d); };
        l.rebuildViews = [this] { ++viewRebuilds; };
        l.screens = [] { return std::vector<ScreenRect>{{0, 0, 1280, 800}}; };
        l.primaryScreen = [] { return size_t{0}; };
        l.realGeometry = [this](const QWidget&) { return real; };
        l.placesItself = true;
        mini = std::make_unique<MiniCalendar>(std::move(l), settings);
    }
    void todayRecords(int n) {
        for (int i = 0; i < n; ++i)
            add({.subject = "r" + std::to_string(i), .start = D(2012, 4, 5)});
    }
    int dockedTop(int h = 230) const { return 3 - h; }
};

TEST_F(MiniCalendarTest, ShowsTodayWithItsRecordsAndItsHeightByLineCount) {
    add({.subject = "评审", .start = D(2012, 4, 5), .content = "【紧急】"});
    add({.subject = "礼物", .start = D(2012, 4, 4), .end = D(2012, 4, 6), .content = "【较急】"});
    add({.subject = "明天", .start = D(2012, 4, 6)});
    add({.subject = "停止的", .start = D(2012, 4, 5), .active = ""});
    make();
    mini->placeWindow(false);
    mini->refresh();
    EXPECT_EQ(Texts(mini->records()), (std::vector<std::string>{"★★评审", "★礼物"}));
    EXPECT_EQ(mini->keys(), (std::vector<std::string>{"评审-key", "礼物-key"}));
    EXPECT_EQ(Texts(mini->header()),
              (std::vector<std::string>{"2012年04月", "05 号", "农:三月十五 ", "星期四 "}));
    EXPECT_EQ(mini->height(), 230);
    EXPECT_EQ(mini->width(), 175);
    // Seven records make it 275 high, or more where the font's lines need it; placed at the
    // top edge, the default left of the screen.
    todayRecords(5);
    mini->refresh();
    EXPECT_EQ(mini->records().size(), 7);
    EXPECT_EQ(mini->height(), std::max(275, 161 + 7 * mini->lineHeight() + 11));
    EXPECT_EQ(mini->place().topLeft(), QPoint(1280 - 175 - 87, 0));
    EXPECT_GE(scanRestarts, 2);  // each refresh pushes the scan away
}

TEST_F(MiniCalendarTest, WithTheOptionOffItStaysAboveTheScreenAndQueriesNothing) {
    settings.alwaysShowCalendar = false;
    todayRecords(2);
    make();
    mini->placeWindow(false);
    mini->refresh();
    EXPECT_EQ(mini->y(), -(230 + 2));
    EXPECT_TRUE(mini->records().isEmpty());
    EXPECT_EQ(scanRestarts, 0);
    mini->messageStep(QPoint(1100, 0));
    EXPECT_EQ(mini->y(), -(230 + 2));
}

TEST_F(MiniCalendarTest, HidesToItsStripDropsUnderThePointerAndHidesAnotherWayWhenRefused) {
    todayRecords(1);
    make();
    mini->placeWindow(false);
    const int left = mini->place().left();
    mini->messageStep(QPoint(600, 500));
    EXPECT_EQ(mini->place().top(), dockedTop());
    EXPECT_EQ(mini->y(), dockedTop());  // the toolkit moved it there: no manager in the way
    // The pointer touches the strip: down to the top edge, a refresh 100 ms later.
    mini->messageStep(QPoint(left + 10, 1));
    EXPECT_EQ(mini->place().topLeft(), QPoint(left, 0));
    EXPECT_TRUE(mini->refreshTimer()->isActive());
    // Once the refresh ran, further messages leave the timer alone.
    mini->refreshTimer()->stop();
    mini->messageStep(QPoint(left + 10, 5));
    EXPECT_FALSE(mini->refreshTimer()->isActive());
    mini->requestRefresh(100);
    mini->messageStep(QPoint(left + 10, 5));
    EXPECT_EQ(mini->refreshTimer()->interval(), 101);

    // A window manager that pulls it back into view (openbox: y -207 for -227).
    mini->messageStep(QPoint(600, 500));
    real = QRect(left, -207, 175, 230);
    mini->checkRealPlace();
    EXPECT_TRUE(mini->managerRefuses());
    EXPECT_TRUE(mini->shrunkToStrip());
    EXPECT_EQ(mini->geometry(), QRect(left, 0, 175, 3));
    EXPECT_EQ(mini->place().top(), dockedTop());  // still docked, as far as the rules go
    // Dropping restores the whole window; leaving shrinks it at once, without trying again.
    mini->messageStep(QPoint(left + 10, 1));
    EXPECT_EQ(mini->geometry(), QRect(left, 0, 175, 230));
    mini->messageStep(QPoint(600, 500));
    EXPECT_EQ(mini->geometry(), QRect(left, 0, 175, 3));
    // Wholly out of sight where the manager refuses: not mapped at all.
    settings.alwaysShowCalendar = false;
    mini->refresh();
    EXPECT_FALSE(mini->isVisible());
    settings.alwaysShowCalendar = true;
    mini->placeWindow(true);
    EXPECT_TRUE(mini->isVisible());
}

TEST_F(MiniCalendarTest, PositionMemoryAndTheDayPreview) {
    todayRecords(2);
    make();
    mini->placeWindow(false);
    mini->refresh();
    // Dragged to 900, 40 (above the main window's top): remembered by the clock.
    mini->move(900, 40);
    mini->clockTick();
    EXPECT_EQ(settings.calendarLeft, 900);
    EXPECT_EQ(settings.calendarTop, 40);
    // A preview docks it beside the main window, without records behind its lines.
    DayPreview p{"2012年04月", "12 号", "农:三月廿二", "星期四 ", {"a", "b", "c"}};
    mini->previewDay(p);
    const int h = mini->place().height();
    EXPECT_GE(h, 230);
    EXPECT_EQ(mini->place(), QRect(200 - 175, 150 + 500 - h + 2, 175, h));
    EXPECT_TRUE(mini->keys().empty());
    mini->clockTick();
    EXPECT_EQ(settings.calendarLeft, 900);  // a docked window is never remembered
    // The refresh brings today back, at the remembered place.
    mini->refresh();
    EXPECT_EQ(mini->header().value(1), QStringLiteral("05 号"));
    EXPECT_EQ(mini->place().topLeft(), QPoint(900, 40));
}

TEST_F(MiniCalendarTest, LinesAsHighAsTheFontsAndALongDayShownWhole) {
    make();
    mini->placeWindow(false);
    // Rows as high as the list font's lines: a CJK line is not cut at its foot.
    const int fontLine = QFontMetrics(mini->list()->font()).height();
    EXPECT_GE(mini->lineHeight(), fontLine);
    // A day of twenty lines: more than the 300 pixels of the design, every line in view.
    DayPreview p{"2012年04月", "12 号", "农:三月廿二", "星期四 ", {}};
    for (int i = 0; i < 20; ++i) p.subjects.push_back("会议第" + std::to_string(i) + "项");
    mini->previewDay(p);
    QApplication::processEvents();  // the list lays its rows out
    QListWidget* list = mini->list();
    ASSERT_EQ(list->count(), 20);
    EXPECT_GE(list->visualItemRect(list->item(0)).height(), fontLine);
    EXPECT_LE(list->visualItemRect(list->item(19)).bottom(), list->viewport()->height());
    EXPECT_LE(mini->place().bottom(), 800);
    // More lines than the screen's height holds: the list scrolls to the rest.
    for (int i = 20; i < 60; ++i) p.subjects.push_back("会议第" + std::to_string(i) + "项");
    mini->previewDay(p);
    QApplication::processEvents();
    EXPECT_EQ(mini->place().height(), 800);
    EXPECT_EQ(mini->place().top(), 0);
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0);
}

TEST_F(MiniCalendarTest, TheSelectedLineReadsOnTheBlack) {
    // Every text colour on the selected fill, and the fill against the black of the others.
    for (const Rgb& text : {kMiniLineText, kUrgentColour, kFairlyUrgentColour})
        EXPECT_GE(ContrastRatio(text, kMiniLineSelected), 2.5);
    EXPECT_GE(ContrastRatio(kMiniLineSelected, Rgb{}), 2.0);
    // As drawn: the selected line's fill is that colour, the others stay black.
    todayRecords(3);
    make();
    mini->placeWindow(false);
    mini->refresh();
    QListWidget* list = mini->list();
    list->setCurrentRow(1);
    const QImage shot = list->viewport()->grab().toImage();
    const QRect selected = list->visualItemRect(list->item(1));
    const QRect other = list->visualItemRect(list->item(2));
    const QPoint inside(selected.right() - 4, selected.center().y());
    EXPECT_EQ(shot.pixelColor(inside), ToQColor(kMiniLineSelected));
    EXPECT_EQ(shot.pixelColor(other.right() - 4, other.center().y()), QColor(Qt::black));
}

TEST_F(MiniCalendarTest, TheHoverDocksOnTheSideWithRoomAndTheRefreshTakesItBack) {
    todayRecords(2);
    make();
    mini->placeWindow(false);
    mini->refresh();
    mini->move(900, 40);
    mini->clockTick();
    ASSERT_EQ(settings.calendarLeft, 900);
    // The main window at the screen's left edge: no room on its left, so on its right.
    mainFrame = QRect(10, 100, 700, 500);
    mini->previewDay({"2012年04月", "12 号", "农:三月廿二", "星期四 ", {"a"}});
    EXPECT_TRUE(mini->dockedByHover());
    EXPECT_EQ(mini->place().topLeft(), QPoint(710, 100 + 500 - mini->height() + 2));
    // Docked there, it is not the user's place.
    mini->clockTick();
    EXPECT_EQ(settings.calendarLeft, 900);
    EXPECT_EQ(settings.calendarTop, 40);
    mini->refresh();
    EXPECT_FALSE(mini->dockedByHover());
    EXPECT_EQ(mini->place().topLeft(), QPoint(900, 40));
}

TEST_F(MiniCalendarTest, ListMenuEnablingAndCommands) {
    add({.subject = "周报", .start = D(2012, 4, 5), .daily = "√"});
    todayRecords(3);
    make();
    mini->placeWindow(false);
    mini->refresh();
    ASSERT_EQ(mini->records().size(), 4);
    QList<QAction*> items = mini->listMenu()->actions();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[0]->text(), QStringLiteral("暂停 下周期再提醒"));
    EXPECT_EQ(items[6]->text(), QStringLiteral("删除 日程"));
    // The commands on one occurrence, there for a recurring record's row only.
    EXPECT_EQ(items[8]->text(), QStringLiteral("只删除这一次"));
    EXPECT_EQ(items[10]->text(), QStringLiteral("从这一次起结束"));
    mini->prepareMenu();
    EXPECT_FALSE(items[0]->isEnabled());  // nothing selected
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_FALSE(items[8]->isVisible());
    mini->list()->setCurrentRow(0);
    mini->prepareMenu();
    EXPECT_TRUE(items[0]->isEnabled());  // the daily record can be paused
    EXPECT_FALSE(items[1]->isEnabled());
    EXPECT_TRUE(items[8]->isVisible());

    mini->showDeskCalendar();
    EXPECT_EQ(deskOpened, std::vector<DateValue>{D(2012, 4, 5)});
    // "修改日程": the record in the editor, the main window on the editor page.
    mini->list()->setCurrentRow(1);
    mini->modifySelected();
    EXPECT_EQ(editor.model().form().subject, "r0");
    EXPECT_GE(mainShown, 1);
    // "添加今天日程": today in both dates, an hour later on the slider, nothing stored.
    const size_t before = table.recordCount();
    mini->addToday();
    EXPECT_EQ(editor.model().form().subject, "");
    EXPECT_EQ(editor.model().form().start, D(2012, 4, 5));
    EXPECT_EQ(editor.model().form().end, D(2012, 4, 5));
    EXPECT_EQ(editor.model().form().slider, 11 * 60);
    EXPECT_EQ(table.recordCount(), before);

    // "删除 日程" with three lines selected: three records gone, no question.
    for (int row = 1; row < 4; ++row) mini->list()->item(row)->setSelected(true);
    mini->deleteSelected();
    EXPECT_EQ(subjects(), std::vector<std::string>{"周报"});
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(viewRebuilds, 1);
    EXPECT_GE(stores, 1);
    EXPECT_EQ(mini->refreshTimer()->interval(), 100);
}

TEST_F(MiniCalendarTest, AManagerThatPlacesItAnywhereMakesItANormalWindowAndItSaysWhyOnce) {
    todayRecords(1);
    make();
    mini->placeWindow(false);
    const int left = mini->place().left();
    mini->messageStep(QPoint(600, 500));
    ASSERT_EQ(mini->place().top(), dockedTop());
    // Put at the top-left corner under the panel, whatever was asked (weston's XWayland).
    real = QRect(64, 45, 175, 230);
    ASSERT_NE(left, 64);
    mini->checkRealPlace();
    EXPECT_FALSE(mini->placesItself());
    EXPECT_FALSE(mini->managerRefuses());
    EXPECT_FALSE(mini->shrunkToStrip());
    EXPECT_TRUE(mini->isVisible());
    EXPECT_EQ(mini->size(), QSize(175, 230));  // whole, not a strip at a place it never got
    mini->checkRealPlace();
    mini->placeWindow(true);
    EXPECT_EQ(fake.dialogs.informationTexts(), std::vector<std::string>{kNoPlaceByManagerMessage});
}

TEST_F(MiniCalendarTest, WhereWindowsCannotPlaceThemselvesItIsANormalWindowAndSaysWhyOnce) {
    todayRecords(1);
    make();
    // Made again as on Wayland without XWayland.
    MiniCalendarLinks l{links()};
    l.placesItself = false;
    mini = std::make_unique<MiniCalendar>(std::move(l), settings);
    mini->placeWindow(false);
    mini->refresh();
    EXPECT_TRUE(mini->isVisible());
    mini->messageStep(QPoint(600, 500));
    EXPECT_EQ(mini->place().top(), 0);  // no docking it could not do
    mini->placeWindow(true);
    EXPECT_EQ(fake.dialogs.informationTexts(), std::vector<std::string>{kNoEdgeOnWaylandMessage});
    settings.alwaysShowCalendar = false;
    mini->placeWindow(true);
    EXPECT_FALSE(mini->isVisible());
}

}  // namespace
}  // namespace quillet::views::test
