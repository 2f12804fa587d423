#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include <set>

#include "commands/alert_steps.h"
#include "tests/commands/alert_records.h"

namespace quillet {
namespace {

using test::AddRecord;
using test::At;
using test::RecordSpec;

struct Files {
    std::set<std::string> existing;
    SoundSources sources(std::string defaultSound = "/snd/RING.WAV") {
        return {std::move(defaultSound), "/prog",
                [this](const std::string& p) { return existing.count(p) > 0; }};
    }
};

TEST(Dispatch, ResolveSoundFallsBackFromRecordToDefaultToSystemSound) {
    Files files;
    files.existing = {"/snd/Own.mp3", "/snd/RING.WAV", "/prog/vq.wav"};
    ScheduleRecord own, missing, none;
    own.setText(Field::SoundPath, "  /snd/Own.mp3 ");
    missing.setText(Field::SoundPath, "/snd/gone.wav");
    EXPECT_EQ(ResolveSound(&own, files.sources()), "/snd/Own.mp3");  // letter case kept
    EXPECT_EQ(ResolveSound(&missing, files.sources()), "/snd/RING.WAV");
    EXPECT_EQ(ResolveSound(&none, files.sources(" /snd/RING.WAV ")), "/snd/RING.WAV");
    EXPECT_EQ(ResolveSound(&none, files.sources("/snd/gone.wav")), "/prog/vq.wav");
    files.existing.clear();
    EXPECT_EQ(ResolveSound(&none, files.sources()), "");
    EXPECT_EQ(SystemSoundPath("/prog/"), "/prog/vq.wav");
}

TEST(Dispatch, KindOfSoundLooksForTheExtensionAnywhereInAnyCase) {
    struct Case {
        const char* path;
        SoundKind kind;
    };
    const Case cases[] = {
        {"/a/RING.WAV", SoundKind::Play},        {"/a/song.Mp3", SoundKind::Play},
        {"/a/x.wav.bak", SoundKind::Play},       {"/t/backup.EXE", SoundKind::Program},
        {"/docs/plan.doc", SoundKind::Document}, {"", SoundKind::Document},
    };
    for (const Case& c : cases) EXPECT_EQ(KindOfSound(c.path), c.kind) << c.path;
    const auto isProgram = [](const std::string& p) { return p == "/usr/bin/backup"; };
    EXPECT_EQ(KindOfSound("/usr/bin/backup", isProgram), SoundKind::Program);
    EXPECT_EQ(KindOfSound("/docs/plan.odt", isProgram), SoundKind::Document);
}

struct Steps : ::testing::Test {
    ScheduleTable table;
    PendingAlerts pending;
    Files files;
    std::vector<std::string> shown, started, opened;

    ActionHooks hooks() {
        ActionHooks h;
        h.sources = files.sources("/snd/default.wav");
        h.showText = [this](const std::string& t) { shown.push_back(t); };
        h.startProgram = [this](const std::string& p) { started.push_back(p); };
        h.openDocument = [this](const std::string& p) { opened.push_back(p); };
        return h;
    }
    std::string add(const char* subject, const char* content, const char* sound, uint32_t tick) {
        RecordSpec spec;
        spec.subject = subject;
        spec.content = content;
        spec.sound = sound;
        const std::string key = AddRecord(table, spec, tick);
        pending.append(subject, key);
        return key;
    }
};

TEST_F(Steps, ActionStepStartsProgramsOpensDocumentsAndKeepsTheRest) {
    files.existing = {"/snd/default.wav", "/t/backup.exe", "/docs/plan.doc", "/snd/a.mp3"};
    add("备份", "备份文本", "/t/backup.exe", 1);
    add("计划", "计划文本", "/docs/plan.doc", 2);
    pending.append("已删除", "gone　－－(9)");
    add("歌", "歌词", "/snd/a.mp3", 3);
    add("无声", "默认", "", 4);
    ActionStep(pending, table, hooks());
    EXPECT_EQ(started, std::vector<std::string>{"/t/backup.exe"});
    EXPECT_EQ(opened, std::vector<std::string>{"/docs/plan.doc"});
    EXPECT_EQ(pending.subjects(), (std::vector<std::string>{"已删除", "歌", "无声"}));
    // Every row with a record passed its text through the pane; the last one stays there.
    EXPECT_EQ(shown, (std::vector<std::string>{"备份文本", "计划文本", "歌词", "默认"}));
}

TEST_F(Steps, ActionStepTakesTheFirstRecordOfAKeyForEveryRowOfIt) {
    files.existing = {"/snd/default.wav", "/docs/a.doc"};
    const std::string twice = add("会", "先", "/docs/a.doc", 1);
    add("别的", "别的文本", "", 2);
    RecordSpec later;
    later.subject = "会";
    later.content = "后";
    AddRecord(table, later, 1);  // the same key again, further down
    pending.append("会", twice);
    pending.append("没有", "gone　－－(9)");
    ActionStep(pending, table, hooks());
    EXPECT_EQ(shown, (std::vector<std::string>{"先", "别的文本", "先"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"/docs/a.doc", "/docs/a.doc"}));
    EXPECT_EQ(pending.subjects(), (std::vector<std::string>{"别的", "没有"}));  // sounds stay
}

TEST_F(Steps, ActionStepConsumesARowWhoseSoundResolvesToNothing) {
    add("无声", "t", "", 1);  // no default, no vq.wav
    ActionStep(pending, table, hooks());
    EXPECT_TRUE(pending.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(Steps, RaisePlanShowsTheFirstRowWithItsOwnSound) {
    files.existing = {"/snd/default.wav", "/snd/a.mp3"};
    add("歌", "歌词", "/snd/a.mp3", 1);
    add("无声", "默认", "", 2);
    RaisePlan plan = PlanRaise(pending, {}, table, files.sources("/snd/default.wav"));
    EXPECT_TRUE(plan.refill && plan.raise);
    EXPECT_EQ(plan.subjects, (std::vector<std::string>{"歌", "无声"}));
    EXPECT_EQ(plan.text, "歌词");
    EXPECT_EQ(plan.sound, "/snd/a.mp3");
    // The same rows already listed: nothing happens.
    EXPECT_FALSE(PlanRaise(pending, {"歌", "无声"}, table, files.sources()).refill);
    // The second record alone gets the default sound, not the first one's MP3.
    pending.rows.erase(pending.rows.begin());
    EXPECT_EQ(PlanRaise(pending, {}, table, files.sources("/snd/default.wav")).sound,
              "/snd/default.wav");
}

TEST_F(Steps, RaisePlanLooksPastADeletedRecordAndRaisesCountdownRows) {
    files.existing = {"/snd/default.wav"};
    pending.append("已删除", "gone　－－(9)");
    RaisePlan plan = PlanRaise(pending, {}, table, files.sources("/snd/default.wav"));
    EXPECT_TRUE(plan.refill);  // the list follows the queue
    EXPECT_FALSE(plan.raise);  // but nothing to show or play
    add("会议", "开会", "", 1);
    plan = PlanRaise(pending, {}, table, files.sources("/snd/default.wav"));
    EXPECT_TRUE(plan.raise);
    EXPECT_EQ(plan.text, "开会");
    EXPECT_EQ(plan.row, 1);  // the row whose text is shown
    PendingAlerts countdown;
    countdown.append("喝水", std::string(kCountdownKey));
    plan = PlanRaise(countdown, {}, table, files.sources("/snd/default.wav"));
    EXPECT_TRUE(plan.raise);
    EXPECT_EQ(plan.text, "时间到了!!!");
}

TEST(AlertSteps, SnoozeStampCountsMinutesFromTheMomentOfTicking) {
    SetDateSeparators("-");
    EXPECT_EQ(SnoozeStamp(At(10, 0, 20), 10), "2026-03-10 10:10:20");
    EXPECT_EQ(SnoozeStamp(At(10, 1, 0), 15), "2026-03-10 10:16:00");
    EXPECT_EQ(SnoozeStamp(At(23, 55, 0), 10), "2026-03-11 00:05:00");
}

TEST(AlertSteps, HandOverSnoozesTickedRowsRemindsAllAndKeepsUnshownRows) {
    PendingAlerts pending;
    pending.append("甲", "k1", "2026-03-10 10:10:00");
    pending.append("乙", "k2");
    pending.append("丙", "k3");  // queued behind the shown rows
    SnoozeList snoozed;
    RemindedList reminded;
    HandOverAtClose(pending, 2, {true, false}, snoozed, reminded);
    ASSERT_EQ(snoozed.size(), 1u);
    EXPECT_EQ(snoozed.rows[0], (SnoozedAlert{"甲", "k1", "2026-03-10 10:10:00"}));
    EXPECT_EQ(reminded.subjects(), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_EQ(pending.subjects(), std::vector<std::string>{"丙"});
}

TEST(AlertSteps, RearmQueuesEachSnoozeOnceInItsSecondEvenWithUnevenTicks) {
    SetDateSeparators("-");
    SnoozeList snoozed;
    snoozed.append("甲", "k1", "2026-03-10 10:10:20");
    snoozed.append("乙", "k2", "2026/03/10 10:10:22");  // the other separator reads too
    PendingAlerts pending;
    SnoozeRearm rearm;
    rearm.tick(snoozed, pending, At(10, 10, 19));
    EXPECT_TRUE(pending.empty());
    rearm.tick(snoozed, pending, At(10, 10, 20) + 0.2 * kOneSecond);
    rearm.tick(snoozed, pending, At(10, 10, 20) + 0.9 * kOneSecond);  // same second again
    EXPECT_EQ(pending.subjects(), std::vector<std::string>{"甲"});
    EXPECT_EQ(pending.rows[0].stamp, "0");
    rearm.tick(snoozed, pending, At(10, 10, 23));  // a late tick skipped 10:10:22
    EXPECT_EQ(pending.subjects(), (std::vector<std::string>{"甲", "乙"}));
    rearm.tick(snoozed, pending, At(10, 30, 0));
    EXPECT_EQ(pending.size(), 2u);
    EXPECT_EQ(snoozed.size(), 2u);  // nothing leaves the SnoozeList

    // The clock set back over both seconds (by hand, or the end of daylight saving) and on
    // again: neither comes back a second time; a snooze made meanwhile keeps its second.
    snoozed.append("丙", "k3", "2026-03-10 10:12:00");
    rearm.tick(snoozed, pending, At(10, 10, 0));
    for (int s = 1; s < 200; ++s) rearm.tick(snoozed, pending, At(10, 10, 0) + s * kOneSecond);
    EXPECT_EQ(pending.subjects(), (std::vector<std::string>{"甲", "乙", "丙"}));
}

TEST(AlertSteps, RearmQueuesOnceARowSnoozedAfterItsStampHadPassed) {
    SetDateSeparators("-");
    SnoozeList snoozed;
    PendingAlerts pending;
    SnoozeRearm rearm;
    for (int m = 0; m <= 5; ++m) rearm.tick(snoozed, pending, At(10, m, 0));
    // Ticked at 10:00 for one minute, but the window was closed only at 10:05.
    snoozed.append("甲", "k1", "2026-03-10 10:01:00");
    rearm.tick(snoozed, pending, At(10, 5, 1));
    EXPECT_EQ(pending.subjects(), std::vector<std::string>{"甲"});
    rearm.tick(snoozed, pending, At(10, 5, 2));
    snoozed.append("乙", "k2", "2026-03-10 10:15:00");  // a later snooze keeps its second
    rearm.tick(snoozed, pending, At(10, 5, 3));
    EXPECT_EQ(pending.size(), 1u);
    rearm.tick(snoozed, pending, At(10, 15, 0));
    EXPECT_EQ(pending.subjects(), (std::vector<std::string>{"甲", "乙"}));
}

}  // namespace
}  // namespace quillet
