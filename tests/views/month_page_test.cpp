// The month page offscreen: the day buttons' geometry, captions, colours and dots, the days a
// month lacks, the clamp and month stepping, the one build per burst of requests, the filter
// boxes, the record list's priority colours and commands by key (also when the record went away
// under an open menu), quick add from the day menu, the lunar jump and the hover.
#include "views/month_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

#include "tests/views/views_fixture.h"
#include "views/page_widgets.h"

namespace quillet::views::test {
namespace {

class MonthPageTest : public ::testing::Test, public ViewFixture {
  public:
    std::unique_ptr<MonthPage> page;
    void make() { page = std::make_unique<MonthPage>(links(), boxes); }
    // A change request for the date and the build its timer would run.
    void show(DateValue date) {
        page->showDate(date);
        page->buildNow();
    }
    const DayButtonLook& look(int day) { return page->model().buttons()[day - 1]; }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int r = 0; r < page->recordList()->count(); ++r)
            out.push_back(T(page->recordList()->item(r)->text()));
        return out;
    }
    void selectRows(std::initializer_list<int> rs) {
        page->recordList()->clearSelection();
        for (int r : rs) page->recordList()->item(r)->setSelected(true);
        if (rs.size())
            page->recordList()->setCurrentRow(*rs.begin(), QItemSelectionModel::NoUpdate);
    }
    QAction* item(QMenu* menu, const char* caption) {
        for (QAction* a : menu->actions())
            if (a->text() == QString::fromUtf8(caption)) return a;
        ADD_FAILURE() << caption;
        return nullptr;
    }
};

TEST_F(MonthPageTest, DayButtonsSitInRowsOfEight) {
    make();
    struct Case {
        int day, left, top, height;
    } cases[] = {{1, 1, 3, 54},      {5, 241, 3, 54},  {8, 421, 3, 54},   {9, 1, 57, 54},
                 {20, 181, 111, 54}, {25, 1, 165, 53}, {31, 361, 165, 53}};
    for (const Case& c : cases) {
        DayButton* b = page->dayButton(c.day);
        EXPECT_EQ(T(b->objectName()), DayButtonName(c.day));
        EXPECT_EQ(b->geometry(), QRect(c.left, c.top, 60, c.height)) << c.day;
        EXPECT_EQ(DayOfButtonName(T(b->objectName())), c.day);
    }
    EXPECT_EQ(T(page->dayButton(17)->text()), "17号");
}

TEST_F(MonthPageTest, ShortMonthsDisableTheDaysTheyLack) {
    make();
    struct Case {
        DateValue date;
        int days;
    } cases[] = {
        {D(2011, 2, 10), 28}, {D(2012, 2, 10), 29}, {D(2012, 4, 10), 30}, {D(2012, 5, 10), 31}};
    for (const Case& c : cases) {
        show(c.date);
        EXPECT_EQ(page->model().monthDates().size(), static_cast<size_t>(c.days));
        for (int day = 28; day <= 31; ++day) {
            const bool exists = day <= c.days;
            EXPECT_EQ(page->dayButton(day)->isEnabled(), exists) << c.days << " " << day;
            EXPECT_EQ(page->dayButton(day)->text().isEmpty(), !exists) << c.days << " " << day;
        }
    }
    // Month texts carry the day without a leading zero.
    EXPECT_EQ(page->model().monthDates()[4], "2012-05-5");
}

TEST_F(MonthPageTest, TheClampMovesEarlyDatesToTheEarliestMonth) {
    make();
    for (DateValue early : {D(2010, 3, 1), D(2009, 12, 31)}) {
        page->showDate(early);
        page->buildNow();
        // Nothing built yet: the date moved and the timer is armed again for the build.
        EXPECT_EQ(page->model().date(), D(2010, 4, 15));
        EXPECT_TRUE(page->buildTimer()->isActive());
        const int before = page->builds();
        page->buildNow();
        EXPECT_EQ(page->builds(), before + 1);
        EXPECT_EQ(page->model().selectedDay(), 14);
        EXPECT_FALSE(page->dayButton(15)->autoRaise());
        EXPECT_TRUE(page->dayButton(14)->autoRaise());
    }
}

TEST_F(MonthPageTest, APageNobodySeesIsBuiltWhenShownNotWhenItsTimerRunsOut) {
    make();
    ASSERT_FALSE(page->isVisible());
    const int before = page->builds();
    page->changeRequest();
    page->buildTimer()->start(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->buildTimer()->isActive());
    EXPECT_EQ(page->builds(), before);
    page->show();
    EXPECT_EQ(page->builds(), before + 1);
    // Shown again with nothing asked meanwhile: nothing to build.
    page->hide();
    page->show();
    EXPECT_EQ(page->builds(), before + 1);
    // Seen, the timer builds as before.
    page->changeRequest();
    page->buildTimer()->start(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->builds(), before + 2);
}

TEST_F(MonthPageTest, MonthSteppingKeepsTheDayOrTakesTheMonthsLast) {
    struct Case {
        DateValue from;
        int months;
        DateValue to;
    } cases[] = {{D(2011, 1, 31), 1, D(2011, 2, 28)},   {D(2012, 3, 31), -1, D(2012, 2, 29)},
                 {D(2010, 12, 1), 1, D(2011, 1, 1)},    {D(2010, 12, 31), 1, D(2011, 1, 31)},
                 {D(2011, 1, 15), -1, D(2010, 12, 15)}, {D(2012, 5, 31), 1, D(2012, 6, 30)}};
    for (const Case& c : cases) {
        MonthPageModel m;
        m.setDate(c.from);
        m.stepMonth(c.months);
        EXPECT_EQ(m.date(), c.to) << FormatDateSep(c.from, "-");
    }
    // Through the page: the buttons, the date button and a burst that costs one build.
    make();
    show(D(2011, 1, 31));
    const int before = page->builds();
    page->findChild<QAbstractButton*>("SpeedButton14")->click();  // "月>>"
    page->findChild<QAbstractButton*>("SpeedButton23")->click();  // the date button: 月>> too
    page->findChild<QAbstractButton*>("SpeedButton15")->click();  // "<<月"
    EXPECT_EQ(page->builds(), before);
    EXPECT_TRUE(page->buildTimer()->isActive());
    EXPECT_EQ(T(page->findChild<QAbstractButton*>("SpeedButton23")->text()), "2011-02-28");
    page->buildNow();
    EXPECT_EQ(page->builds(), before + 1);
    EXPECT_FALSE(page->buildTimer()->isActive());
    page->findChild<QAbstractButton*>("SpeedButton31")->click();  // "今天"
    page->buildNow();
    EXPECT_EQ(page->model().date(), D(2012, 4, 5));
    EXPECT_EQ(page->findChild<QWidget*>("SpeedButton31")->palette().color(QPalette::ButtonText),
              QColor(255, 0, 0));
}

TEST_F(MonthPageTest, TextColoursAndDotsFollowTheRecordsOfEachDay) {
    const WithoutHolidays ordinaryWeeks;  // the 清明, 元旦 and 劳动节 days off aside
    // May 2012: the 1st is a Tuesday, the 5th a Saturday, the 6th a Sunday.
    auto on = [this](int day, int count) {
        for (int i = 0; i < count; ++i)
            add({.subject = "d" + std::to_string(day) + "-" + std::to_string(i),
                 .start = D(2012, 5, day)});
    };
    on(2, 1);
    on(3, 2);
    on(4, 3);
    on(7, 4);
    on(8, 6);
    on(6, 1);
    make();
    show(D(2012, 5, 1));
    struct Case {
        int day;
        Rgb text;
        DayDot dot;
    } cases[] = {{1, kDayEmpty, DayDot::None},     {2, kDayBusy, DayDot::None},
                 {3, kDayBusy, DayDot::Yellow},    {4, kDayBusy, DayDot::LightRed},
                 {5, kWeekendEmpty, DayDot::None}, {6, kWeekendBusy, DayDot::None},
                 {7, kDayBusy, DayDot::Red},       {8, kDayBusy, DayDot::DarkRed}};
    for (const Case& c : cases) {
        EXPECT_EQ(look(c.day).text, c.text) << c.day;
        EXPECT_EQ(look(c.day).dot, c.dot) << c.day;
    }
    EXPECT_EQ(page->model().dayMarkers()[7].size(), 6u);
    EXPECT_EQ(page->model().dayMarkers()[7][0], "d8-0-key");

    // The dot pictures: 14 x 14, transparent corners, the core colour in the middle.
    const QImage dot = DotPicture(DayDot::Yellow).toImage();
    EXPECT_EQ(dot.size(), QSize(14, 14));
    EXPECT_EQ(dot.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(dot.pixelColor(13, 13).alpha(), 0);
    EXPECT_EQ(dot.pixelColor(7, 7).alpha(), 255);
    EXPECT_GT(dot.pixelColor(7, 7).red(), 200);
    EXPECT_LT(dot.pixelColor(7, 7).blue(), 80);
}

TEST_F(MonthPageTest, CaptionsWithAndWithoutTheLunarDay) {
    make();
    show(D(2010, 4, 20));
    using Lines = std::array<std::string, 3>;
    EXPECT_EQ(look(5).lines, (Lines{"5号", "", " 一"}));
    EXPECT_EQ(T(page->dayButton(5)->text()), "5号\n\n 一");
    lunarCaptions = true;
    show(D(2010, 4, 20));
    EXPECT_EQ(look(5).lines, (Lines{"5号", "廿一", "周一"}));
    EXPECT_EQ(look(14).lines, (Lines{"14号", "初一", "周三"}));
}

TEST_F(MonthPageTest, FilterBoxesGovernTheirRecords) {
    const DateValue day = D(2012, 4, 6);
    add({.subject = "每天", .start = day, .daily = "√"});
    add({.subject = "三天", .start = day, .daily = "3"});
    add({.subject = "停止", .start = day, .active = ""});
    add({.subject = "暂停", .start = day, .active = "||", .weekly = "五"});
    add({.subject = "过期", .start = day, .active = "▉"});
    make();
    show(day);
    EXPECT_EQ(rows(), (std::vector<std::string>{"每天", "三天", "停止", "暂停", "过期"}));
    page->findChild<QCheckBox*>("CheckBox7")->click();  // "未激活" off
    page->buildNow();
    EXPECT_FALSE(boxes.stopped);
    EXPECT_EQ(rows(), (std::vector<std::string>{"每天", "三天", "暂停", "过期"}));
    page->findChild<QCheckBox*>("CheckBox10")->click();  // "单日" off
    page->buildNow();
    EXPECT_EQ(rows(), (std::vector<std::string>{"三天", "暂停", "过期"}));
    page->findChild<QCheckBox*>("CheckBox8")->click();  // "多日循环" off
    page->buildNow();
    EXPECT_EQ(rows(), std::vector<std::string>{"过期"});
}

TEST_F(MonthPageTest, RecordListShowsStarsAndDrawsPriorityColours) {
    const DateValue day = D(2012, 4, 9);
    add({.subject = "急", .start = day, .content = "【紧急】"});
    add({.subject = "较", .start = day, .content = "【较急】 说明"});
    add({.subject = "普", .start = day, .content = "【普通】"});
    add({.subject = "无", .start = day, .content = "说明"});
    make();
    show(day);
    ASSERT_EQ(rows(), (std::vector<std::string>{"★★急", "★较", "普", "无"}));
    const Rgb colours[] = {kUrgentColour, kFairlyUrgentColour, kNormalColour, Rgb{}};
    const auto& keys = page->model().listKeys();
    for (size_t r = 0; r < 4; ++r)
        EXPECT_EQ(RowColour(table, keys, 4, r, rows()[r]), colours[r]) << r;
    // Rows no longer matching the keys are found by their subject; a deleted record draws black.
    EXPECT_EQ(RowColour(table, keys, 3, 0, "普"), kNormalColour);
    table.locate("急-key");
    table.deleteRecord();
    EXPECT_EQ(RowColour(table, keys, 4, 0, "★★急"), Rgb{});
    table.append();
    table.cancel();

    // What the list draws: red text in the first row, green in the third, white behind.
    add({.subject = "急", .start = day, .content = "【紧急】"});
    show(day);
    page->recordList()->resize(200, 100);
    const QImage shot = page->recordList()->grab().toImage();
    auto rowHas = [&](int row, auto test) {
        const QRect r = page->recordList()->visualItemRect(page->recordList()->item(row));
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (test(shot.pixelColor(x + 1, y + 1))) return true;
        return false;
    };
    const auto reddish = [](QColor c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; };
    const auto greenish = [](QColor c) { return c.green() > 150 && c.red() < 90 && c.blue() < 90; };
    // Rows are now 较, 普, 无, 急 (the re-added record comes last).
    EXPECT_TRUE(rowHas(3, reddish));
    EXPECT_TRUE(rowHas(1, greenish));
    EXPECT_FALSE(rowHas(2, reddish));
}

TEST_F(MonthPageTest, QuickAddOnTheTwelfthFromTheDayMenu) {
    make();
    show(D(2012, 4, 5));
    struct Case {
        const char* caption;
        DateValue start;
        bool lunar;
    } cases[] = {{"添加当日 日程提醒", D(2012, 4, 12), false},
                 {"添加日程提醒(提前 3天)", D(2012, 4, 9), false},
                 {"添加(农历)每年 当日 日程", D(2012, 4, 12), true},
                 {"添加(农历)每年日程 (提前 3天)", D(2012, 4, 9), true}};
    for (const Case& c : cases) {
        DayButton* twelve = page->dayButton(12);
        QTest::mousePress(twelve, Qt::RightButton);
        QTest::mouseRelease(twelve, Qt::RightButton);
        ASSERT_TRUE(page->dayMenu()->isVisible());
        item(page->dayMenu(), c.caption)->trigger();
        page->dayMenu()->close();
        EXPECT_EQ(page->model().menuCell(), "ph12");
        EXPECT_EQ(page->model().selectedDay(), 11);
        EXPECT_EQ(page->model().date(), D(2012, 4, 12));
        const editor::EditorForm& f = editor.model().form();
        EXPECT_EQ(f.start, c.start) << c.caption;
        EXPECT_EQ(f.end, D(2012, 4, 12)) << c.caption;
        EXPECT_EQ(f.timeText, "12:00:00");
        EXPECT_EQ(f.lunar, c.lunar) << c.caption;
        if (c.lunar) {
            EXPECT_TRUE(f.selected(editor::Choice::Yearly));
        }
        EXPECT_EQ(f.subject, "");
    }
    EXPECT_EQ(table.recordCount(), 0u);
}

TEST_F(MonthPageTest, ListCommandsGoByKeyAlsoWhenTheRecordWentUnderAnOpenMenu) {
    const DateValue day = D(2012, 4, 6);  // a Friday
    add({.subject = "周会", .start = day, .weekly = "五", .content = "周会的内容"});
    add({.subject = "周报", .start = day, .weekly = "五"});
    add({.subject = "一次", .start = day});
    make();
    show(day);
    ASSERT_EQ(rows(), (std::vector<std::string>{"周会", "周报", "一次"}));

    // A click shows the record's text and makes it the table's current record.
    page->rowClicked(0);
    EXPECT_EQ(T(page->textPane()->toPlainText()), "周会的内容");
    EXPECT_EQ(table.text(Field::Key), "周会-key");

    // The menu opens on the first row: pause is offered, resume not.
    selectRows({0});
    page->prepareRecordMenu();
    EXPECT_TRUE(item(page->recordMenu(), "暂停 下周期再提醒")->isEnabled());
    EXPECT_FALSE(item(page->recordMenu(), "恢复 此周期的提醒")->isEnabled());
    // Meanwhile the record is deleted elsewhere (the reminder window, the editor's list).
    table.locate("周会-key");
    table.deleteRecord();
    add({.subject = "新的", .start = day, .weekly = "五"});
    item(page->recordMenu(), "暂停 下周期再提醒")->trigger();
    item(page->recordMenu(), "修改这个 日程")->trigger();
    item(page->recordMenu(), "删除 (del键 )")->trigger();
    EXPECT_EQ(subjects(), (std::vector<std::string>{"周报", "一次", "新的"}));
    EXPECT_EQ(table.record(2).text(Field::Active), "√");
    EXPECT_TRUE(fake.dialogs.informationTexts().empty());
    EXPECT_EQ(editor.model().form().subject, "");
    EXPECT_EQ(othersRebuilt, 0);

    // Two live rows: modify loads the last one found; pause acts on the focused row.
    page->buildNow();
    ASSERT_EQ(rows(), (std::vector<std::string>{"周报", "一次", "新的"}));
    selectRows({0, 2});
    item(page->recordMenu(), "修改这个 日程")->trigger();
    EXPECT_EQ(editor.model().form().subject, "新的");
    page->prepareRecordMenu();
    item(page->recordMenu(), "暂停 下周期再提醒")->trigger();
    EXPECT_EQ(table.record(0).text(Field::Active), "||");
    EXPECT_EQ(fake.dialogs.informationTexts(), std::vector<std::string>{"周报 已经暂停!"});
    page->prepareRecordMenu();
    EXPECT_TRUE(item(page->recordMenu(), "恢复 此周期的提醒")->isEnabled());

    // Delete removes every selected row, writes the backup and asks the other views again.
    page->buildNow();
    selectRows({0, 1});
    backups = othersRebuilt = stores = 0;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QApplication::sendEvent(page->recordList(), &del);
    EXPECT_EQ(subjects(), std::vector<std::string>{"新的"});
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(othersRebuilt, 1);
    EXPECT_TRUE(page->buildTimer()->isActive());
    page->buildNow();
    EXPECT_EQ(rows(), std::vector<std::string>{"新的"});

    // An empty list offers none of the four commands.
    show(D(2012, 4, 7));
    page->prepareRecordMenu();
    for (const char* c :
         {"暂停 下周期再提醒", "恢复 此周期的提醒", "修改这个 日程", "删除 (del键 )"})
        EXPECT_FALSE(item(page->recordMenu(), c)->isEnabled()) << c;
}

TEST_F(MonthPageTest, ChangeRequestWaitsForTheScanAndPushesItAway) {
    make();
    scanBusy.set = true;
    fake.onPump = [this](int) { scanBusy.set = false; };
    const int restarts = scanRestarts;
    page->changeRequest();
    EXPECT_EQ(fake.pumps, std::vector<int32_t>{300});
    EXPECT_EQ(scanRestarts, restarts + 1);
    EXPECT_EQ(page->buildTimer()->interval(), 100);
    EXPECT_TRUE(page->buildTimer()->isSingleShot());
}

TEST_F(MonthPageTest, LunarJumpMovesTheMonthPageDateOrSaysWhy) {
    make();
    show(D(2012, 4, 5));
    page->lunarJump();
    page->buildNow();
    EXPECT_EQ(page->model().date(), D(2012, 4, 25));
    show(D(2012, 3, 31));
    item(page->dayMenu(), "跳到农历的这个日期")->trigger();
    ASSERT_EQ(fake.dialogs.informationTexts().size(), 1u);
    EXPECT_EQ(fake.dialogs.informationTexts()[0].rfind("找不到这个农历的日期!", 0), 0u);
    EXPECT_EQ(page->model().date(), D(2012, 3, 31));
}

TEST_F(MonthPageTest, HoverPreviewsEachNewDayOnceAndDocksTheMiniCalendar) {
    add({.subject = "一", .start = D(2010, 4, 5), .content = "【紧急】"});
    add({.subject = "二", .start = D(2010, 4, 5)});
    make();
    page->hoverDay(5);  // nothing built yet
    EXPECT_TRUE(previews.empty());
    show(D(2010, 4, 20));
    page->hoverDay(5);
    page->hoverDay(5);
    ASSERT_EQ(previews.size(), 1u);
    const DayPreview& p = previews[0];
    EXPECT_EQ(p.title, "2010年04月");
    EXPECT_EQ(p.dayLine, "05 号");
    EXPECT_EQ(p.lunarLine, "农:二月廿一 清明 ");
    EXPECT_EQ(p.weekdayLine.rfind("星期一 ", 0), 0u);
    EXPECT_EQ(p.subjects, (std::vector<std::string>{"★★一", "二"}));
    scanBusy.set = true;
    page->hoverDay(6);
    EXPECT_EQ(previews.size(), 1u);
    scanBusy.set = false;
    page->hoverDay(6);
    EXPECT_EQ(previews.size(), 2u);

    // The mini calendar stands against the main window's left edge, 2 pixels below its bottom.
    const ScreenRect screen{0, 0, 1280, 800};
    const ScreenRect main{400, 100, 685, 640};
    const ScreenRect docked = DockBesideMainWindow(main, 175, 230, screen);
    EXPECT_EQ(docked.left, 225);
    EXPECT_EQ(docked.top, 100 + 640 - 230 + 2);
    EXPECT_TRUE(RemembersMiniCalendarPlace(true, {900, 0, 175, 230}, main));
    EXPECT_TRUE(RemembersMiniCalendarPlace(true, {900, 300, 175, 230}, main));
    EXPECT_FALSE(RemembersMiniCalendarPlace(true, docked, main));
    EXPECT_FALSE(RemembersMiniCalendarPlace(true, {300, -232, 175, 230}, main));
    EXPECT_FALSE(RemembersMiniCalendarPlace(false, {900, 0, 175, 230}, main));
    // Docked by the hover on the main window's right: not a place to remember either.
    EXPECT_FALSE(RemembersMiniCalendarPlace(true, {1085, 512, 175, 230}, main, true));
}

TEST_F(MonthPageTest, TheTextPaneIsEmptiedWhenItsDaysListChanges) {
    add({.subject = "九日", .start = D(2012, 4, 9), .content = "九日的说明"});
    add({.subject = "每天",
         .start = D(2012, 4, 1),
         .end = D(2012, 4, 1),
         .daily = "√",
         .content = "每天的说明"});
    make();
    show(D(2012, 4, 9));
    ASSERT_EQ(rows(), (std::vector<std::string>{"九日", "每天"}));
    page->rowClicked(0);
    EXPECT_EQ(page->model().paneText(), "九日的说明");
    EXPECT_EQ(page->textPane()->toPlainText(), QStringLiteral("九日的说明"));
    // A rebuild of the same day and records keeps it.
    show(D(2012, 4, 9));
    EXPECT_EQ(page->textPane()->toPlainText(), QStringLiteral("九日的说明"));
    // Each of these shows another list: the pane is empty after it.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"another day", [&] { page->clickDay(10); }},
        {"next month",
         [&] {
             page->stepMonth(1);
             page->buildNow();
         }},
        {"previous month",
         [&] {
             page->stepMonth(-1);
             page->buildNow();
         }},
        {"a filter box",
         [&] {
             page->findChild<QCheckBox*>("CheckBox10")->click();
             page->buildNow();
         }},
    };
    for (const auto& [what, step] : steps) {
        show(D(2012, 4, 9));
        page->findChild<QCheckBox*>("CheckBox10")->setChecked(true);
        boxes.daily = true;
        show(D(2012, 4, 9));
        page->rowClicked(1);
        ASSERT_EQ(page->textPane()->toPlainText(), QStringLiteral("每天的说明")) << what;
        step();
        EXPECT_EQ(page->textPane()->toPlainText(), QString()) << what;
        EXPECT_EQ(page->model().paneText(), "") << what;
    }
}

}  // namespace
}  // namespace quillet::views::test
