// The reminder window's alerts mirrored as desktop notifications: one per alert with the
// record's notes and the two buttons, a pressed button answering that alert alone (the others
// stay pending), and the last answer in either place closing both.
#include "alerts/notification_mirror.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "alert_fixture.h"

namespace quillet {
namespace {

using test::AddRecord;
using test::At;
using test::RecordSpec;

struct Mirror : ::testing::Test {
    test::AlertWorld world{At(10, 0, 20)};
    FakeNotifier& notes = world.fakes.notifier;

    ReminderWindow& win() { return world.window(); }
    void show(std::vector<std::pair<const char*, const char*>> alerts) {
        uint32_t tick = 100 + static_cast<uint32_t>(world.lists.pending.size());
        for (const auto& [subject, content] : alerts) {
            RecordSpec spec;
            spec.subject = subject;
            spec.content = content;
            world.lists.pending.append(subject, AddRecord(world.table, spec, ++tick));
        }
        win().replaceRows(world.lists.pending.subjects());
        if (!win().isVisible()) win().rise();
        QApplication::processEvents();
    }
    std::vector<std::string> summaries() {
        std::vector<std::string> out;
        for (const auto& [handle, n] : notes.shown) out.push_back(n.summary);
        return out;
    }
};

TEST_F(Mirror, EachAlertIsACriticalNotificationWithItsNotesAndBothButtons) {
    show({{"交电费", "【紧急】今天截止"}, {"开会", ""}});
    ASSERT_EQ(notes.shown.size(), 2u);
    const Notification& first = notes.shown.begin()->second;
    EXPECT_EQ(first.summary, "日程提醒: 交电费");
    EXPECT_EQ(first.body, "【紧急】今天截止");
    EXPECT_TRUE(first.critical);
    using Actions = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(first.actions, (Actions{{"snooze", "再提醒"}, {"dismiss", "知道了"}}));
    // A later scan adds a row to the open window: only the new one is notified.
    show({{"取快递", ""}});
    EXPECT_EQ(summaries(),
              (std::vector<std::string>{"日程提醒: 交电费", "日程提醒: 开会", "日程提醒: 取快递"}));
    EXPECT_EQ(notes.last, 3u);
    // "知道了" in the window takes them all away.
    win().closeAlerts();
    EXPECT_TRUE(notes.shown.empty());
}

TEST_F(Mirror, AnAnswerOnANotificationAnswersThatAlertAloneAndLeavesTheOthersPending) {
    show({{"甲", "甲的备注"}, {"乙", "乙的备注"}, {"丙", ""}});
    win().selectRow(1);
    // Two rows waiting besides: in the window "再提醒" snoozes the ticked row and closes all;
    // the notification speaks for its own alert only.
    notes.press(2, "snooze");
    EXPECT_TRUE(world.fakes.dialogs.informationTexts().empty());
    ASSERT_EQ(world.lists.snoozed.size(), 1u);
    EXPECT_EQ(world.lists.snoozed.rows[0].subject, "乙");
    EXPECT_EQ(world.lists.snoozed.rows[0].dueTime, "2026-03-10 10:10:20");
    EXPECT_EQ(world.lists.reminded.subjects(), (std::vector<std::string>{"乙"}));
    EXPECT_TRUE(win().isVisible());
    EXPECT_EQ(win().listRows(), (std::vector<std::string>{"甲", "丙"}));
    EXPECT_EQ(world.lists.pending.subjects(), (std::vector<std::string>{"甲", "丙"}));
    EXPECT_NE(win().paneText(), "乙的备注");  // the pane shows a row that is still there
    QApplication::processEvents();
    EXPECT_EQ(summaries(), (std::vector<std::string>{"日程提醒: 甲", "日程提醒: 丙"}));
    EXPECT_EQ(notes.last, 3u);  // nothing shown again

    // "知道了" on the last row's notification: reminded, not snoozed, and still the rest wait.
    notes.press(3, "dismiss");
    QApplication::processEvents();
    EXPECT_EQ(win().listRows(), std::vector<std::string>{"甲"});
    EXPECT_EQ(world.lists.snoozed.size(), 1u);
    EXPECT_EQ(world.lists.reminded.subjects(), (std::vector<std::string>{"乙", "丙"}));
    EXPECT_EQ(summaries(), std::vector<std::string>{"日程提醒: 甲"});

    // The one left, answered in its notification, closes the window as its button does.
    notes.press(1, "snooze");
    EXPECT_FALSE(win().isVisible());
    EXPECT_TRUE(world.lists.pending.empty());
    ASSERT_EQ(world.lists.snoozed.size(), 2u);
    EXPECT_EQ(world.lists.snoozed.rows[1].subject, "甲");
    EXPECT_TRUE(notes.shown.empty());
}

TEST_F(Mirror, DismissOnTheOnlyNotificationClosesTheWindowAsItsButtonDoes) {
    show({{"甲", ""}});
    win().setRowTicked(0, true);  // ticked in the window, then "知道了" in the notification
    notes.press(1, "dismiss");
    EXPECT_FALSE(win().isVisible());
    EXPECT_TRUE(world.lists.snoozed.rows.empty());
    EXPECT_EQ(world.lists.reminded.subjects(), std::vector<std::string>{"甲"});
    EXPECT_TRUE(world.lists.pending.empty());
    EXPECT_EQ(world.saves, 1);
    EXPECT_TRUE(notes.shown.empty());
    // A late press on a notification of a closed window does nothing.
    notes.onAction(1, "snooze");
    EXPECT_TRUE(world.lists.snoozed.rows.empty());
}

TEST_F(Mirror, TurnedOffNothingIsNotifiedAndWhatIsShownGoes) {
    show({{"甲", ""}});
    ASSERT_EQ(notes.shown.size(), 1u);
    world.alerts().setNotificationsOn(false);
    EXPECT_TRUE(notes.shown.empty());
    show({{"乙", ""}});
    EXPECT_TRUE(notes.shown.empty());
    EXPECT_EQ(win().listRows().size(), 2u);  // the window itself is unchanged
    world.alerts().setNotificationsOn(true);
    EXPECT_EQ(notes.shown.size(), 2u);
}

}  // namespace
}  // namespace quillet
