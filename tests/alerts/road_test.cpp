// The road of one reminder through the engine's scan and the alerts, on fake time.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "alert_fixture.h"
#include "engine/reminder_scan.h"

namespace quillet {
namespace {

using test::AddRecord;
using test::At;
using test::RecordSpec;

struct Road : ::testing::Test {
    test::AlertWorld world{At(8, 59, 50)};
    LunarYearList lunar;
    int scans = 0;

    // One scan-timer tick at the clock's moment.
    void scanTick() {
        world.alerts().dispatcher().scanTick([this] {
            ++scans;
            const ScanResult r =
                Scan(world.table, world.fakes.clock, lunar, false, world.lists.pending,
                     [](ScheduleTable&) { return std::optional<std::string>(); });
            if (r.due.reminderTimeText) world.window().setTimeBar(*r.due.reminderTimeText);
        });
    }
    void at(int h, int m, int s) { world.fakes.clock.set(At(h, m, s)); }
    std::string add(const char* subject, const char* content, std::string sound = "") {
        RecordSpec spec;
        spec.subject = subject;
        spec.content = content;
        spec.sound = std::move(sound);
        return AddRecord(world.table, spec, 4242);
    }
};

TEST_F(Road, DueRecordRisesSnoozesComesBackAndIsDismissed) {
    add("会议", "开会\r\n【普通】");
    ReminderWindow& window = world.window();
    scanTick();
    EXPECT_TRUE(world.lists.pending.empty());
    EXPECT_FALSE(window.riseArmed());

    at(9, 0, 5);
    scanTick();
    EXPECT_EQ(window.listRows(), std::vector<std::string>{"会议"});
    EXPECT_EQ(window.paneText(), "开会\r\n【普通】");
    EXPECT_EQ(world.fakes.player.played, std::vector<std::string>{world.vqWav});
    EXPECT_EQ(world.scanRestarts, std::vector<int>{10000});
    EXPECT_TRUE(world.alerts().dispatcher().speakerTuneArmed());
    world.alerts().dispatcher().playSpeakerTune();
    EXPECT_EQ(world.fakes.tones.tunes, 1);
    ASSERT_TRUE(window.riseArmed());
    window.rise();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(world.lists.scanBusy.set);

    at(9, 0, 15);
    scanTick();  // the same subjects: no new sound, no new rise
    EXPECT_EQ(world.fakes.player.played.size(), 1u);
    EXPECT_FALSE(window.riseArmed());

    at(9, 0, 20);
    window.setRowTicked(0, true);
    window.findChild<QPushButton*>("SpeedButton1")->click();  // 再提醒
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(world.lists.pending.empty());
    ASSERT_EQ(world.lists.snoozed.size(), 1u);
    EXPECT_EQ(world.lists.snoozed.rows[0].dueTime, "2026-03-10 09:10:20");
    EXPECT_EQ(world.saves, 1);

    at(9, 10, 19);
    world.alerts().secondTick();
    EXPECT_TRUE(world.lists.pending.empty());
    at(9, 10, 20);
    world.alerts().secondTick();
    at(9, 10, 21);
    world.alerts().secondTick();
    EXPECT_EQ(world.lists.pending.subjects(), std::vector<std::string>{"会议"});

    at(9, 10, 25);
    scanTick();
    EXPECT_EQ(window.listRows(), std::vector<std::string>{"会议"});
    EXPECT_TRUE(window.riseArmed());
    EXPECT_EQ(world.fakes.player.played.size(), 2u);
    window.rise();

    window.findChild<QPushButton*>("SpeedButton2")->click();  // 知道了
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(world.saves, 2);
    EXPECT_EQ(world.lists.reminded.subjects(), (std::vector<std::string>{"会议", "会议"}));
    EXPECT_EQ(world.lists.snoozed.size(), 1u);
}

TEST_F(Road, ProgramRecordStartsOnceAndRaisesNoWindow) {
    const std::string program = world.Touch(world.folder + "backup.exe");
    add("备份", "每天备份", program);
    at(9, 0, 5);
    scanTick();
    at(9, 0, 15);
    scanTick();
    EXPECT_EQ(world.fakes.launcher.programs, std::vector<std::string>{program});
    EXPECT_TRUE(world.lists.pending.empty());
    EXPECT_FALSE(world.window().riseArmed());
    EXPECT_TRUE(world.fakes.player.played.empty());
}

TEST_F(Road, RestartTagAsksAMinuteLaterAndUnansweredRestartsOnce) {
    add("下班", "下班了\r\n【重启】");
    at(9, 0, 5);
    scanTick();
    CountdownPage& page = *world.alerts().countdownPage();
    EXPECT_TRUE(page.findChild<QCheckBox*>("CheckBox19")->isChecked());
    EXPECT_TRUE(page.startBox()->isChecked());
    EXPECT_EQ(page.findChild<QSpinBox*>("SpinEdit1")->value(), 1);
    ASSERT_TRUE(page.minuteTimer()->isActive());
    EXPECT_EQ(page.minuteTimer()->interval(), 60000);
    EXPECT_TRUE(world.fakes.dialogs.questionTexts().empty());

    // Later ticks with the window open change nothing about the countdown.
    at(9, 0, 15);
    scanTick();

    world.dialogs.onQuestion = [&](const std::string&) {
        // Nobody answers: the shutdown timer, running behind the question, fires after 60 s.
        EXPECT_TRUE(page.shutdownTimer()->isActive());
        EXPECT_EQ(page.shutdownTimer()->interval(), 60000);
        world.fakes.clock.advanceMs(60000);
        page.shutdownTick();
        return false;  // the question closes with the machine going down
    };
    at(9, 1, 5);
    page.minuteTick();
    EXPECT_EQ(world.fakes.dialogs.questionTexts(), std::vector<std::string>{"是否稍候重启电脑!?"});
    EXPECT_EQ(world.fakes.power.shutdownCalls, std::vector<uint32_t>{kShutdownFlagsReboot});
    EXPECT_EQ(world.fakes.power.powerOffCalls, 0);
    EXPECT_FALSE(page.shutdownTimer()->isActive());
}

TEST_F(Road, UnplayableSoundStillRisesAndAScanDuringACloseWaits) {
    world.fakes.player.missingFiles.insert(world.vqWav);
    add("会议", "开会");
    at(9, 0, 5);
    scanTick();
    EXPECT_TRUE(world.window().riseArmed());
    EXPECT_TRUE(world.fakes.player.played.empty());
    world.window().rise();

    // A tick that comes while the window hands its rows over does not scan.
    add("第二", "又一个");
    const int before = scans;
    world.window().hooks().saveSize = [&] { scanTick(); };
    world.window().closeAlerts();
    EXPECT_EQ(scans, before);
    EXPECT_TRUE(world.lists.pending.empty());
    scanTick();
    EXPECT_EQ(world.lists.pending.subjects(), std::vector<std::string>{"第二"});
}

TEST_F(Road, AnAlertThatArrivesDuringTheSnoozeWaitIsShownAfterwards) {
    add("会议", "开会");
    at(9, 0, 5);
    scanTick();
    world.window().rise();

    // The scan timer fires during "再提醒"'s one-second wait and finds a second record due.
    add("第二", "又一个");
    world.fakes.onPump = [&](int32_t ms) {
        if (ms == 1000) scanTick();
    };
    world.window().findChild<QPushButton*>("SpeedButton1")->click();
    world.fakes.onPump = nullptr;
    EXPECT_EQ(world.lists.snoozed.size(), 1u);
    EXPECT_EQ(world.lists.reminded.subjects(), std::vector<std::string>{"会议"});
    EXPECT_EQ(world.lists.pending.subjects(), std::vector<std::string>{"第二"});

    at(9, 0, 15);
    scanTick();
    EXPECT_EQ(world.window().listRows(), std::vector<std::string>{"第二"});
    EXPECT_EQ(world.window().paneText(), "又一个");
    EXPECT_TRUE(world.window().riseArmed());
}

}  // namespace
}  // namespace quillet
