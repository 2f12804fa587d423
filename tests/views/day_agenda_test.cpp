// The day agenda offscreen: which records a day lists (windows, rolled periodic records, the
// three boxes), its five columns, the clamp, the navigation and the date texts, and the list's
// open and delete by DayAgendaKeys, with the mini calendar's share of the same query.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "tests/views/views_fixture.h"
#include "views/day_agenda_page.h"
#include "views/month_page.h"
#include "views/page_widgets.h"

namespace quillet::views::test {
namespace {

class DayAgendaTest : public ::testing::Test, public ViewFixture {
  public:
    std::unique_ptr<DayAgendaPage> page;
    void make() {
        page = std::make_unique<DayAgendaPage>(links(), boxes);
        page->resize(680, 300);
        page->show();
    }

    std::vector<std::string> listed(DateValue day) {
        page->showDay(day);
        return column(0);
    }
    std::vector<std::string> column(int c) {
        std::vector<std::string> out;
        for (int r = 0; r < rowCount(); ++r) out.push_back(T(cell(r, c).toString()));
        return out;
    }
    int rowCount() { return page->list()->model()->rowCount(); }
    QVariant cell(int row, int column, int role = Qt::DisplayRole) {
        return page->list()->model()->index(row, column).data(role);
    }
    template <typename W>
    W* w(const char* name) {
        W* found = page->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void selectRows(std::initializer_list<int> rows) {
        page->list()->clearSelection();
        for (int r : rows)
            page->list()->selectionModel()->select(
                page->list()->model()->index(r, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QAction* menuItem(const char* caption) {
        for (QAction* a : page->listMenu()->actions())
            if (a->text() == QString::fromUtf8(caption)) return a;
        ADD_FAILURE() << caption;
        return nullptr;
    }
};

TEST_F(DayAgendaTest, ListsTheRecordsOfTheDayWithTheirFiveColumns) {
    add({.subject = "会议",
         .start = D(2012, 5, 1),
         .end = D(2012, 5, 3),
         .content = "【紧急】\n【较急】",
         .sound = "D:\\Music\\a.mp3"});
    add({.subject = "情人节", .start = D(2012, 2, 14), .yearly = "√"});
    add({.subject = "本地", .start = D(2012, 5, 2), .sound = "/home/u/sounds/b.wav"});
    make();

    const auto& header = *page->list()->horizontalHeader();
    const char* titles[] = {"主题", "开始日期", "结束日期", "提醒时间", "声音(执行对像)"};
    const int widths[] = {216, 84, 84, 70, 198};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(T(page->list()->model()->headerData(c, Qt::Horizontal).toString()), titles[c]);
        // The last column takes the room that is left.
        if (c < 4)
            EXPECT_EQ(header.sectionSize(c), widths[c]) << c;
        else
            EXPECT_GE(header.sectionSize(c), 40);
    }

    // A window of three days, both ends included.
    EXPECT_TRUE(listed(D(2012, 4, 30)).empty());
    EXPECT_EQ(listed(D(2012, 5, 1)), std::vector<std::string>{"★★★会议"});
    EXPECT_EQ(listed(D(2012, 5, 2)), (std::vector<std::string>{"★★★会议", "本地"}));
    EXPECT_EQ(column(1), (std::vector<std::string>{"2012-05-01", "2012-05-02"}));
    EXPECT_EQ(column(2), (std::vector<std::string>{"2012-05-03", "2012-05-02"}));
    EXPECT_EQ(column(3), (std::vector<std::string>{"12:00:00", "12:00:00"}));
    EXPECT_EQ(column(4), (std::vector<std::string>{"a.mp3", "b.wav"}));
    EXPECT_EQ(page->model().keys(), (std::vector<std::string>{"会议-key", "本地-key"}));
    EXPECT_EQ(listed(D(2012, 5, 3)), std::vector<std::string>{"★★★会议"});
    EXPECT_TRUE(listed(D(2012, 5, 4)).empty());

    // A yearly record shows in a later year, in its rolled window; looking changes nothing.
    const ScheduleTable before = table;
    EXPECT_EQ(listed(D(2013, 2, 14)), std::vector<std::string>{"情人节"});
    EXPECT_EQ(column(1), std::vector<std::string>{"2013-02-14"});
    EXPECT_EQ(table.records(), before.records());
    // Each rebuild waits for the scan and pushes it five seconds away.
    EXPECT_GT(scanRestarts, 0);

    // A time that cannot be read still lists the record on its day, its time marked in red.
    std::vector<ScheduleRecord> all = table.records();
    all[2].keepUnreadableTime("abc");
    table.assign(all);
    EXPECT_EQ(listed(D(2012, 5, 2)), (std::vector<std::string>{"★★★会议", "本地"}));
    EXPECT_NE(column(3)[1].find("abc"), std::string::npos);
    EXPECT_EQ(cell(1, 3, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(cell(0, 3, Qt::ForegroundRole).isValid());
}

TEST_F(DayAgendaTest, TheThreeBoxesGovernTheirRecordsAndAreKeptInTheSettings) {
    const DateValue day = D(2012, 4, 6);
    add({.subject = "每天", .start = day, .daily = "√"});
    add({.subject = "三天", .start = day, .daily = "3"});
    add({.subject = "停止", .start = day, .active = ""});
    add({.subject = "暂停", .start = day, .active = "||", .weekly = "五"});
    add({.subject = "过期", .start = day, .active = "▉"});
    add({.subject = "一次", .start = day});
    boxes = {.periodic = true, .daily = true, .stopped = false};
    make();
    EXPECT_TRUE(w<QCheckBox>("CheckBox15")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("CheckBox14")->isChecked());
    EXPECT_FALSE(w<QCheckBox>("CheckBox13")->isChecked());
    EXPECT_EQ(listed(day), (std::vector<std::string>{"每天", "三天", "暂停", "过期", "一次"}));

    w<QCheckBox>("CheckBox14")->click();  // "单日" off: the every-day record goes
    EXPECT_FALSE(boxes.daily);
    EXPECT_EQ(column(0), (std::vector<std::string>{"三天", "暂停", "过期", "一次"}));
    w<QCheckBox>("CheckBox15")->click();  // "多日循环" off: every-3-days and weekly go too
    EXPECT_FALSE(boxes.periodic);
    EXPECT_EQ(column(0), (std::vector<std::string>{"过期", "一次"}));
    w<QCheckBox>("CheckBox13")->click();  // "未激活" on: the stopped record comes
    EXPECT_TRUE(boxes.stopped);
    EXPECT_EQ(column(0), (std::vector<std::string>{"停止", "过期", "一次"}));

    // The mini calendar's list is the same query with the same boxes.
    CompiledSchedule compiled;
    const DayList mini =
        MiniCalendarDayList(table, compiled, day, env.lunar, fake.clock.now(), boxes);
    EXPECT_EQ(mini.keys, page->model().keys());
    EXPECT_EQ(mini.subjects, page->model().subjects());
}

TEST_F(DayAgendaTest, NavigationDateTextsAndTheClamp) {
    add({.subject = "一次", .start = D(2010, 4, 15)});
    make();
    page->showDay(D(2010, 4, 16));
    EXPECT_EQ(T(w<QLabel>("Label12")->text()), "周五 农:2010年03月初三");
    EXPECT_EQ(T(w<QAbstractButton>("SpeedButton22")->text()), "2010-04-16");
    EXPECT_EQ(w<QWidget>("SpeedButton32")->palette().color(QPalette::ButtonText), QColor(0, 0, 0));

    w<QAbstractButton>("SpeedButton3")->click();  // "<<日"
    EXPECT_EQ(page->model().day(), D(2010, 4, 15));
    EXPECT_EQ(page->model().rows().size(), 1u);
    // One day further back is turned into the earliest day again, and listed.
    w<QAbstractButton>("SpeedButton3")->click();
    EXPECT_EQ(page->model().day(), D(2010, 4, 15));
    EXPECT_EQ(T(w<QAbstractButton>("SpeedButton22")->text()), "2010-04-15");
    EXPECT_EQ(rowCount(), 1);
    // A day picked before it from a day with other records: the list is the earliest day's,
    // not the one it showed before.
    add({.subject = "别日", .start = D(2011, 3, 1)});
    page->showDay(D(2011, 3, 1));
    ASSERT_EQ(page->model().subjects(), std::vector<std::string>{"别日"});
    emit page->picker()->calendar()->clicked(QDate(2009, 3, 1));  // picked in its calendar
    EXPECT_EQ(page->model().day(), D(2010, 4, 15));
    EXPECT_EQ(page->picker()->date(), QDate(2010, 4, 15));
    EXPECT_EQ(page->model().subjects(), std::vector<std::string>{"一次"});
    EXPECT_EQ(rowCount(), 1);

    w<QAbstractButton>("SpeedButton4")->click();   // "日>>"
    w<QAbstractButton>("SpeedButton22")->click();  // the date display: one day on as well
    EXPECT_EQ(page->model().day(), D(2010, 4, 17));
    w<QAbstractButton>("SpeedButton32")->click();  // "【今天】"
    EXPECT_EQ(page->model().day(), D(2012, 4, 5));
    EXPECT_EQ(w<QWidget>("SpeedButton32")->palette().color(QPalette::ButtonText),
              QColor(255, 0, 0));

    // The lunar jump reads the day as a lunar date: 2012-04-05 as 农历 2012-04-05 is 2012-04-25.
    page->lunarJump();
    EXPECT_EQ(page->model().day(), D(2012, 4, 25));
    page->showDay(D(2012, 5, 31));
    page->lunarJump();
    ASSERT_EQ(fake.dialogs.informationTexts().size(), 1u);
    EXPECT_EQ(fake.dialogs.informationTexts()[0].rfind("找不到这个农历的日期!", 0), 0u);
    EXPECT_EQ(page->model().day(), D(2012, 5, 31));
}

TEST_F(DayAgendaTest, TimeColumnWidthFollowsTheCurrentRecordsTimeText) {
    EXPECT_EQ(TimeColumnWidth("12:00:00"), 70);
    EXPECT_EQ(TimeColumnWidth("下午 3:05:00"), 103);
    EXPECT_EQ(TimeColumnWidth("3:05:00 PM"), 90);
    EXPECT_EQ(TimeColumnWidth("上午 3:05:00 am"), 90);
}

TEST_F(DayAgendaTest, DeleteAndOpenActOnTheSelectedRowsByKey) {
    const DateValue day = D(2012, 4, 6);
    for (const char* s : {"甲", "乙", "丙", "丁", "戊"}) add({.subject = s, .start = day});
    make();
    page->showDay(day);
    ASSERT_EQ(rowCount(), 5);

    selectRows({3});
    emit page->list()->doubleClicked(page->list()->model()->index(3, 0));  // opens the row
    EXPECT_EQ(editor.model().form().subject, "丁");

    // The record of row 1 is deleted elsewhere and another appended after the rebuild: the
    // stale row deletes nothing, the key decides.
    table.locate("乙-key");
    table.deleteRecord();
    add({.subject = "新", .start = day});
    selectRows({0, 1, 4});
    othersRebuilt = 0;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(page->list(), &del);
    EXPECT_EQ(subjects(), (std::vector<std::string>{"丙", "丁", "新"}));
    EXPECT_EQ(stores, 1);  // user.cds written before the list shows the change
    EXPECT_EQ(column(0), (std::vector<std::string>{"丙", "丁", "新"}));
    EXPECT_EQ(othersRebuilt, 1);

    // The menu's delete with nothing selected does nothing.
    page->list()->clearSelection();
    menuItem("删除 (del键)")->trigger();
    EXPECT_EQ(table.recordCount(), 3u);
}

TEST_F(DayAgendaTest, BothPagesDatePopUpsAreTheSameChineseCalendarUnderAnyLocale) {
    const QLocale system;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    make();
    MonthPage month(links(), boxes);
    const QList<QCalendarWidget*> calendars = {
        page->picker()->calendar(), month.picker()->calendar(),
        editor.findChild<QDateEdit*>("DateTimePicker1")->calendarWidget(),
        editor.findChild<QDateEdit*>("DateTimePicker2")->calendarWidget()};
    for (QCalendarWidget* c : calendars) {
        ASSERT_TRUE(c);
        c->setSelectedDate(QDate(2027, 1, 8));
        c->setCurrentPage(2027, 1);
        EXPECT_EQ(c->locale().language(), QLocale::Chinese) << T(c->objectName());
        // What it shows: the month by its Chinese name, weekdays from Monday, no week numbers.
        const auto* monthButton = c->findChild<QToolButton*>("qt_calendar_monthbutton");
        ASSERT_TRUE(monthButton);
        EXPECT_EQ(T(monthButton->text()), "一月") << T(c->objectName());
        EXPECT_EQ(c->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        EXPECT_EQ(c->firstDayOfWeek(), Qt::Monday);
        EXPECT_EQ(c->horizontalHeaderFormat(), calendars[0]->horizontalHeaderFormat());
    }
    // Both pages' pickers are the same drop-down arrow, with no empty face beside it.
    for (DatePopupButton* picker : {page->picker(), month.picker()}) {
        EXPECT_EQ(picker->width(), 22);
        EXPECT_EQ(picker->popupMode(), QToolButton::InstantPopup);
        EXPECT_EQ(picker->arrowType(), Qt::DownArrow);
    }
    // The month page's: a click goes back to today, as its hint says, and opens there.
    month.showDate(D(2011, 6, 1));
    emit month.picker()->opening();
    EXPECT_EQ(month.model().date(), D(2012, 4, 5));
    EXPECT_EQ(month.picker()->date(), QDate(2012, 4, 5));
    QLocale::setDefault(system);
}

}  // namespace
}  // namespace quillet::views::test
