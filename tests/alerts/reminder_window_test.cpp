#include "alerts/reminder_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include "alert_fixture.h"

namespace quillet {
namespace {

using test::AddRecord;
using test::At;
using test::RecordSpec;

struct Window : ::testing::Test {
    test::AlertWorld world{At(10, 0, 20)};

    ReminderWindow& win() { return world.window(); }
    template <class T>
    T* find(const char* name) {
        return win().findChild<T*>(QString::fromLatin1(name));
    }
    // Queues and lists rows as the raise step does.
    std::vector<std::string> show(std::vector<RecordSpec> specs) {
        std::vector<std::string> keys;
        uint32_t tick = 100;
        for (const RecordSpec& spec : specs) {
            keys.push_back(AddRecord(world.table, spec, ++tick));
            world.lists.pending.append(spec.subject, keys.back());
        }
        win().replaceRows(world.lists.pending.subjects());
        return keys;
    }
    static RecordSpec Spec(const char* subject, const char* content = "") {
        RecordSpec s;
        s.subject = subject;
        s.content = content;
        return s;
    }
    QColor paneColour() { return find<QPlainTextEdit>("Memo1")->palette().color(QPalette::Base); }
};

TEST_F(Window, HasItsCaptionSizeAndDesignerNames) {
    EXPECT_EQ(win().windowTitle(), QStringLiteral("日程提醒:"));
    EXPECT_EQ(win().size(), QSize(362, 327));
    EXPECT_TRUE(win().windowFlags() & Qt::WindowStaysOnTopHint);
    for (const char* name : {"SpinEdit1", "Label2", "CheckListBox1", "Memo1"})
        EXPECT_NE(win().findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(find<QPushButton>("SpeedButton1")->text(), QStringLiteral("再提醒"));
    EXPECT_EQ(find<QPushButton>("SpeedButton2")->text(), QStringLiteral("知道了"));
    EXPECT_NE(find<QPushButton>("SpeedButton3"), nullptr);
    auto* minutes = find<QSpinBox>("SpinEdit1");
    EXPECT_EQ(minutes->value(), 10);
    EXPECT_EQ(minutes->singleStep(), 5);
    EXPECT_EQ(minutes->maximum(), 999999);
    EXPECT_FALSE(find<QLabel>("Label2")->isVisibleTo(&win()));
}

TEST_F(Window, TheStatusLabelMovesNoButton) {
    show({Spec("会议")});
    win().rise();
    QApplication::processEvents();
    auto buttons = [this] {
        return std::vector<QRect>{find<QPushButton>("SpeedButton1")->geometry(),
                                  find<QPushButton>("SpeedButton2")->geometry(),
                                  find<QSpinBox>("SpinEdit1")->geometry()};
    };
    const auto before = buttons();
    for (const char* text : {"再提醒开启", "程序繁忙!", "延长成功"}) {
        find<QLabel>("Label2")->setText(QString::fromUtf8(text));
        find<QLabel>("Label2")->show();
        QApplication::processEvents();
        EXPECT_EQ(buttons(), before) << text;
        // The whole message is readable.
        EXPECT_GE(find<QLabel>("Label2")->width(),
                  find<QLabel>("Label2")->fontMetrics().horizontalAdvance(QString::fromUtf8(text)))
            << text;
    }
    for (QPushButton* b : {find<QPushButton>("SpeedButton1"), find<QPushButton>("SpeedButton2")})
        EXPECT_LE(b->geometry().right(), win().width()) << b->text().toStdString();
}

TEST_F(Window, SnoozeWithOneRowTicksItWaitsAndCloses) {
    show({Spec("会议")});
    find<QPushButton>("SpeedButton1")->click();
    EXPECT_EQ(world.fakes.pumps, std::vector<int32_t>{1000});
    ASSERT_EQ(world.lists.snoozed.size(), 1u);
    // Stamped when ticked (10:00:20), before the one-second wait.
    EXPECT_EQ(world.lists.snoozed.rows[0].dueTime, "2026-03-10 10:10:20");
    EXPECT_EQ(world.lists.reminded.subjects(), std::vector<std::string>{"会议"});
    EXPECT_EQ(world.remindedShown, std::vector<std::string>{"会议"});
    EXPECT_TRUE(world.lists.pending.empty());
    EXPECT_TRUE(win().listRows().empty());
    EXPECT_EQ(world.saves, 1);
    EXPECT_EQ(world.scanRestarts, std::vector<int>{5000});
    EXPECT_EQ(find<QLabel>("Label2")->text(), QStringLiteral("再提醒开启"));
}

TEST_F(Window, SnoozeWithTwoRowsAndNoSelectionAsksForOne) {
    show({Spec("甲"), Spec("乙")});
    win().snooze();
    EXPECT_EQ(world.fakes.dialogs.informationTexts(),
              std::vector<std::string>{"请先选择一个提醒！"});
    EXPECT_EQ(win().listRows().size(), 2u);
    EXPECT_TRUE(world.lists.snoozed.rows.empty());
    EXPECT_EQ(world.saves, 0);
}

TEST_F(Window, UntickedRowsAreRemindedNotSnoozedAndMinutesRestamp) {
    show({Spec("甲"), Spec("乙")});
    win().selectRow(1);
    world.fakes.clock.set(At(10, 1, 0));
    find<QSpinBox>("SpinEdit1")->setValue(15);  // the selected row is ticked and stamped
    EXPECT_TRUE(win().rowTicked(1));
    EXPECT_EQ(world.lists.pending.rows[1].stamp, "2026-03-10 10:16:00");
    win().setRowTicked(1, false);
    EXPECT_EQ(world.lists.pending.rows[1].stamp, "0");
    win().setRowTicked(0, true);
    win().closeAlerts();
    ASSERT_EQ(world.lists.snoozed.size(), 1u);
    EXPECT_EQ(world.lists.snoozed.rows[0].subject, "甲");
    EXPECT_EQ(world.lists.reminded.size(), 2u);
}

TEST_F(Window, TextPaneTintAndShutdownTag) {
    win().setPaneText("【较急】\r\n【紧急】");
    EXPECT_EQ(paneColour(), QColor(255, 160, 160));
    win().setPaneText("开会");
    EXPECT_EQ(paneColour(), QColor(255, 255, 255));
    win().setPaneText("下班\r\n【关机】");
    QCheckBox* start = world.alerts().countdownPage()->startBox();
    EXPECT_TRUE(start->isChecked());
    EXPECT_TRUE(world.alerts().countdownPage()->findChild<QCheckBox*>("CheckBox12")->isChecked());
    EXPECT_EQ(world.alerts().countdownPage()->findChild<QSpinBox*>("SpinEdit1")->value(), 1);
}

TEST_F(Window, AShutdownTextArmsTheCountdownOnceWhileTheWindowIsUp) {
    QCheckBox* start = world.alerts().countdownPage()->startBox();
    win().setPaneText("下班\r\n【关机】");
    ASSERT_TRUE(start->isChecked());
    start->setChecked(false);  // the user declined the power-off
    win().setPaneText("开会");
    win().setPaneText("下班\r\n【关机】");
    EXPECT_FALSE(start->isChecked());
    // A new showing of the window is a new reminder: it arms again.
    win().closeAlerts();
    win().setPaneText("下班\r\n【关机】");
    EXPECT_TRUE(start->isChecked());
}

TEST_F(Window, SelectingARowShowsItsTextAndFollowsTheFirstLine) {
    show({Spec("网页", "https://example.org/x\r\n说明"), Spec("更新", "更新Quillet"),
          Spec("倒计时")});
    world.lists.pending.rows[2].key = std::string(kCountdownKey);  // no record behind it
    win().selectRow(0);
    EXPECT_EQ(win().paneText(), "https://example.org/x\r\n说明");
    EXPECT_EQ(world.fakes.launcher.webAddresses, std::vector<std::string>{"https://example.org/x"});
    win().selectRow(2);  // the text stays as it was
    EXPECT_EQ(win().paneText(), "https://example.org/x\r\n说明");
    win().selectRow(1);
    EXPECT_EQ(world.updateChecks, 1);
    EXPECT_EQ(world.saves, 1);  // the window closed first
    EXPECT_TRUE(world.lists.pending.empty());
}

TEST_F(Window, MenuEnablingFollowsTheRecord) {
    RecordSpec endsToday = Spec("今天");
    RecordSpec endsTomorrow = Spec("明天");
    endsTomorrow.end = EncodeDate(2026, 3, 11);
    RecordSpec weekly = Spec("每周");
    weekly.weekly = "二";
    RecordSpec stopped = Spec("停止");
    stopped.active = "";
    show({endsToday, endsTomorrow, weekly, stopped});
    world.lists.pending.append("倒计时", std::string(kCountdownKey));
    win().appendRow("倒计时");
    struct Case {
        int row;
        bool extend, deactivate, pause, skipNext, remove;
    };
    const Case cases[] = {{0, true, true, false, false, true},
                          {1, false, true, false, false, true},
                          {2, false, true, true, true, true},
                          {3, true, false, false, false, true},
                          {4, false, false, false, false, false}};
    for (const Case& c : cases) {
        win().selectRow(c.row);
        win().prepareMenu();
        const auto actions = win().menu()->actions();
        EXPECT_EQ(actions[0]->isEnabled(), c.extend) << c.row;
        EXPECT_EQ(actions[1]->isEnabled(), c.deactivate) << c.row;
        EXPECT_EQ(actions[2]->isEnabled(), c.pause) << c.row;
        EXPECT_EQ(actions[3]->isEnabled(), c.skipNext) << c.row;
        EXPECT_EQ(actions[5]->isEnabled(), c.remove) << c.row;
    }
}

TEST_F(Window, MenuCommandsChangeTheRecordAndDeleteKeepsTheRow) {
    RecordSpec weekly = Spec("每周");
    weekly.weekly = "二";
    const auto keys = show({Spec("今天"), weekly});
    const auto actions = win().menu()->actions();
    win().selectRow(0);
    win().prepareMenu();
    actions[0]->trigger();  // 延长一天
    EXPECT_EQ(world.table.record(*world.table.find(keys[0])).asText(Field::EndDate), "2026-03-11");
    win().prepareMenu();
    actions[1]->trigger();  // 设置为不激活
    EXPECT_EQ(world.table.record(*world.table.find(keys[0])).text(Field::Active), "");
    win().selectRow(1);
    win().prepareMenu();
    actions[2]->trigger();  // 此周期内暂停
    EXPECT_EQ(world.table.record(*world.table.find(keys[1])).text(Field::Active), "||");
    EXPECT_EQ(world.fakes.dialogs.informationTexts(), std::vector<std::string>{"每周 已经暂停!"});
    win().prepareMenu();
    actions[5]->trigger();  // 删除选中的日程
    EXPECT_FALSE(world.table.find(keys[1]));
    EXPECT_EQ(win().listRows().size(), 2u);
    // Each success shows for a second; every change first pushes the next scan away.
    EXPECT_EQ(world.fakes.pumps, (std::vector<int32_t>{1000, 1000, 1000}));
    EXPECT_EQ(world.scanRestarts, (std::vector<int>{5000, 5000, 5000, 5000}));
    // Every change reached user.cds before it was reported.
    ASSERT_EQ(world.stored.size(), 4u);
    EXPECT_EQ(world.stored[0][0].asText(Field::EndDate), "2026-03-11");
    EXPECT_EQ(world.stored[1][0].text(Field::Active), "");
    EXPECT_EQ(world.stored[2][1].text(Field::Active), "||");
    EXPECT_EQ(world.stored[3], world.table.records());
    win().closeAlerts();
    EXPECT_EQ(world.lists.reminded.subjects(), (std::vector<std::string>{"今天", "每周"}));

    // A write that fails is said in place of the success.
    world.storeError = "无法写入日程文件 user.cds：磁盘空间不足";
    show({Spec("又一个")});
    win().selectRow(0);
    win().prepareMenu();
    world.fakes.pumps.clear();
    actions[0]->trigger();
    EXPECT_TRUE(world.fakes.pumps.empty());
    EXPECT_EQ(world.fakes.dialogs.informationTexts().back(), world.storeError);
}

// "跳过下一次" on Tuesday's weekly reminder skips the next Tuesday, stored before it is said.
TEST_F(Window, SkipNextSkipsTheNextOccurrenceAndStoresIt) {
    RecordSpec weekly = Spec("每周");
    weekly.weekly = "二";
    const auto keys = show({weekly});
    win().selectRow(0);
    win().prepareMenu();
    const auto actions = win().menu()->actions();
    ASSERT_EQ(actions[3]->text(), QStringLiteral("跳过下一次"));
    actions[3]->trigger();
    const auto& ex = world.table.record(*world.table.find(keys[0])).rules().exceptions;
    ASSERT_EQ(ex.changes.size(), 1u);
    EXPECT_EQ(ex.changes[0].day, EncodeDate(2026, 3, 17));
    EXPECT_TRUE(ex.changes[0].skipped);
    ASSERT_EQ(world.stored.size(), 1u);
    EXPECT_EQ(world.stored[0], world.table.records());
    EXPECT_EQ(world.fakes.pumps, (std::vector<int32_t>{2000}));
    actions[3]->trigger();  // and again: the one after it
    EXPECT_EQ(ex.changes.size(), 2u);
}

TEST_F(Window, CloseWaitsForARunningScanAndDoubleClickShowsTheList) {
    show({Spec("会议")});
    world.lists.scanBusy.set = true;
    int pumpsUntilIdle = 3;
    world.fakes.onPump = [&](int32_t) {
        EXPECT_FALSE(world.lists.pending.empty());  // the queue is not touched while waiting
        if (--pumpsUntilIdle == 0) world.lists.scanBusy.set = false;
    };
    win().closeAlerts();
    EXPECT_EQ(world.fakes.pumps, (std::vector<int32_t>{600, 300, 300}));
    EXPECT_TRUE(world.lists.pending.empty());
    EXPECT_EQ(world.saves, 1);
    world.fakes.onPump = nullptr;

    show({Spec("再来")});
    win().selectRow(0);
    emit find<QListWidget>("CheckListBox1")
        ->itemDoubleClicked(find<QListWidget>("CheckListBox1")->item(0));
    EXPECT_EQ(world.listShown, 1);
    EXPECT_EQ(world.saves, 2);
}

TEST_F(Window, AReminderWithoutNotesShowsAnEmptyWhitePaneAfterOneWithNotes) {
    show({Spec("开会", "三楼会议室\r\n【紧急】")});
    world.alerts().dispatcher().afterScan();
    ASSERT_EQ(find<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("三楼会议室\n【紧急】"));
    win().closeAlerts();

    const std::string key = AddRecord(world.table, Spec("喝水"), 300);
    world.lists.pending.append("喝水", key);
    world.alerts().dispatcher().afterScan();
    EXPECT_EQ(win().listRows(), std::vector<std::string>{"喝水"});
    EXPECT_EQ(find<QPlainTextEdit>("Memo1")->toPlainText(), QString());
    EXPECT_EQ(paneColour(), QColor(255, 255, 255));
}

TEST_F(Window, ThePaneStaysOnTheSelectedRowThroughScanTicks) {
    // Risen with two rows: the first row's text shows, and that row is the selected one, so
    // the next ticks (whose action step walks every row through the pane) keep showing it.
    std::vector<std::string> keys;
    for (const RecordSpec& spec : {Spec("甲", "甲的内容"), Spec("乙", "乙的内容")}) {
        keys.push_back(AddRecord(world.table, spec, 200 + static_cast<uint32_t>(keys.size())));
        world.lists.pending.append(spec.subject, keys.back());
    }
    world.alerts().dispatcher().afterScan();
    EXPECT_EQ(win().listRows(), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(win().paneText(), "甲的内容");
    EXPECT_EQ(find<QListWidget>("CheckListBox1")->currentRow(), 0);
    world.alerts().dispatcher().afterScan();
    EXPECT_EQ(win().paneText(), "甲的内容");
    EXPECT_EQ(find<QListWidget>("CheckListBox1")->currentRow(), 0);
    // The user's choice of another row stands.
    win().selectRow(1);
    world.alerts().dispatcher().afterScan();
    EXPECT_EQ(win().paneText(), "乙的内容");
    win().selectRow(0);
    world.alerts().dispatcher().afterScan();
    EXPECT_EQ(win().paneText(), "甲的内容");
    // A new alert refills the list: the selection and its text stay.
    const std::string key = AddRecord(world.table, Spec("丙", "丙的内容"), 301);
    world.lists.pending.append("丙", key);
    world.alerts().dispatcher().afterScan();
    EXPECT_EQ(win().listRows(), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_EQ(find<QListWidget>("CheckListBox1")->currentRow(), 0);
    EXPECT_EQ(win().paneText(), "甲的内容");
    world.alerts().dispatcher().afterScan();
    EXPECT_EQ(win().paneText(), "甲的内容");
}

TEST_F(Window, HundredsOfRowsCloseInOrder) {
    for (int i = 0; i < 500; ++i) world.lists.pending.append("提醒" + std::to_string(i), "k");
    win().replaceRows(world.lists.pending.subjects());
    for (int i = 0; i < 500; i += 2) win().setRowTicked(i, true);
    win().closeAlerts();
    EXPECT_EQ(world.lists.snoozed.size(), 250u);
    EXPECT_EQ(world.lists.reminded.size(), 500u);
    EXPECT_EQ(world.lists.reminded.rows[499].subject, "提醒499");
}

}  // namespace
}  // namespace quillet
