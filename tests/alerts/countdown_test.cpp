#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "alert_fixture.h"
#include "alerts/countdown_page.h"

namespace quillet {
namespace {

using test::At;

struct Countdown : ::testing::Test {
    test::AlertWorld world{At(10, 0)};
    CountdownPage& page() { return *world.alerts().countdownPage(); }
    QSpinBox* minutes() { return page().findChild<QSpinBox*>("SpinEdit1"); }
    QCheckBox* box(const char* name) { return page().findChild<QCheckBox*>(name); }
    QCheckBox* start() { return box("CheckBox6"); }
    QCheckBox* powerOff() { return box("CheckBox12"); }
    QCheckBox* restart() { return box("CheckBox19"); }
    void message(const char* text) { page().findChild<QLineEdit*>("Edit3")->setText(text); }
};

TEST_F(Countdown, RunsDownOneMinutePerTickThenRaisesTheReminder) {
    EXPECT_EQ(minutes()->value(), 10);
    minutes()->setValue(3);
    message("  喝水 ");
    start()->setChecked(true);
    EXPECT_TRUE(page().minuteTimer()->isActive());
    EXPECT_EQ(page().minuteTimer()->interval(), 60000);
    page().minuteTick();
    EXPECT_EQ(minutes()->value(), 2);
    page().minuteTick();
    EXPECT_EQ(minutes()->value(), 1);
    EXPECT_TRUE(world.lists.pending.empty());
    page().minuteTick();
    EXPECT_FALSE(start()->isChecked());
    EXPECT_FALSE(page().minuteTimer()->isActive());
    ASSERT_EQ(world.lists.pending.size(), 1u);
    EXPECT_EQ(world.lists.pending.rows[0], (PendingAlert{"喝水", "时间到了!!!", "0"}));
    EXPECT_EQ(world.window().listRows(), std::vector<std::string>{"喝水"});
    EXPECT_EQ(world.window().paneText(), "时间到了!!!");
    EXPECT_TRUE(world.window().riseArmed());
    EXPECT_EQ(world.fakes.player.played, std::vector<std::string>{world.vqWav});
    EXPECT_TRUE(world.alerts().dispatcher().speakerTuneArmed());
}

TEST_F(Countdown, ZeroMinutesAndAnEmptyMessageRaiseAtTheFirstTick) {
    minutes()->setValue(0);
    start()->setChecked(true);
    page().minuteTick();
    EXPECT_EQ(world.lists.pending.subjects(), std::vector<std::string>{"时间到了!!"});
}

TEST_F(Countdown, ACountdownRowJoinsAnOpenWindowWithoutTakingItsText) {
    world.lists.pending.append("会议", "k");
    world.window().replaceRows({"会议"});
    world.window().setPaneText("开会");
    minutes()->setValue(0);
    page().minuteTick();
    EXPECT_EQ(world.window().listRows(), (std::vector<std::string>{"会议", "时间到了!!"}));
    EXPECT_EQ(world.window().paneText(), "开会");
}

TEST_F(Countdown, TheReminderShowsItsOwnMomentInTheTimeBar) {
    world.window().setTimeBar("提醒时间: 2026-03-10 09:00:00");  // an earlier scan's
    minutes()->setValue(0);
    start()->setChecked(true);
    world.fakes.clock.set(At(10, 1, 7));
    page().minuteTick();
    EXPECT_EQ(world.window().findChild<QPushButton*>("SpeedButton3")->text(),
              QStringLiteral("提醒时间: 2026-03-10 10:01:07"));
}

TEST_F(Countdown, PowerSwitchesExcludeEachOtherAndStartTheCountdown) {
    powerOff()->setChecked(true);
    EXPECT_TRUE(start()->isChecked());
    restart()->setChecked(true);
    EXPECT_FALSE(powerOff()->isChecked());
    restart()->setChecked(false);
    EXPECT_TRUE(start()->isChecked());  // unticking changes nothing else
}

TEST_F(Countdown, ArmedPowerOffFollowsTheAnswer) {
    struct Case {
        bool yes;
        int powerOffs;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        world.fakes.power.powerOffCalls = 0;
        minutes()->setValue(5);
        powerOff()->setChecked(true);
        for (int i = 0; i < 5; ++i) page().minuteTick();
        EXPECT_TRUE(world.lists.pending.empty());  // no reminder instead of the power-off
        ASSERT_FALSE(world.fakes.dialogs.questionTexts().empty());
        EXPECT_EQ(world.fakes.dialogs.questionTexts().back(), "是否稍候关闭电脑!?");
        EXPECT_EQ(page().permission(), c.yes);
        EXPECT_EQ(page().shutdownTimer()->isActive(), c.yes);
        if (c.yes) {
            EXPECT_EQ(page().shutdownTimer()->interval(), 10);
            world.dialogs.onQuestion = nullptr;
            page().shutdownTick();
        }
        EXPECT_EQ(world.fakes.power.powerOffCalls, c.powerOffs);
        EXPECT_TRUE(world.fakes.power.shutdownCalls.empty());
        world.dialogs.onQuestion = [](const std::string&) { return true; };
    }
    EXPECT_EQ(world.fakes.tones.beeps, 2);
}

TEST_F(Countdown, AYesAfterTheUnansweredPowerOffAsksTheSystemNoSecondTime) {
    for (const bool restartCase : {false, true}) {
        world.fakes.power.powerOffCalls = 0;
        world.fakes.power.shutdownCalls.clear();
        minutes()->setValue(0);
        (restartCase ? restart() : powerOff())->setChecked(true);
        world.dialogs.onQuestion = [&](const std::string&) {
            // The question stays open past the minute: the timer behind it acts alone, and
            // only then does the user say Yes.
            page().shutdownTick();
            return true;
        };
        page().minuteTick();
        ASSERT_TRUE(page().shutdownTimer()->isActive());  // the 10 ms of the Yes
        page().shutdownTick();
        EXPECT_EQ(world.fakes.power.powerOffCalls, restartCase ? 0 : 1);
        EXPECT_EQ(world.fakes.power.shutdownCalls, restartCase
                                                       ? std::vector<uint32_t>{kShutdownFlagsReboot}
                                                       : std::vector<uint32_t>{});
        world.dialogs.onQuestion = nullptr;
    }
}

}  // namespace
}  // namespace quillet
