// What the shell does around the table files: changes on disk at once, a repaired or older
// table said at start-up, saves that fail shown in the tray, and a failed save at the end
// that asks, then rescues the table into a file offered at the next start.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <string>

#include "data/table_files.h"
#include "shell/background_write.h"
#include "shell/store.h"
#include "shell_fixture.h"

namespace fs = std::filesystem;

namespace quillet::shell {
namespace {

std::vector<ScheduleRecord> Load(const fs::path& file) {
    std::vector<ScheduleRecord> records;
    EXPECT_TRUE(LoadTableFile(file, records)) << file;
    return records;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

using SavingTest = ShellTest;

TEST_F(SavingTest, AnAddInTheEditorIsInUserCdsAtOnceAndTheBackupMatchesIt) {
    Start();
    main().form1show();
    QTest::keyClicks(editorPage()->findChild<QLineEdit*>("Edit1"), "Dentist");
    editorPage()->findChild<QToolButton*>("SpeedButton10")->click();
    ASSERT_EQ(state->schedule.recordCount(), 1u);
    EXPECT_EQ(Load(dir / "user.cds"), state->schedule.records());
    // Written in that order with the same records, the next start asks nothing; so does a
    // close (save_size, then the backup). The backup reaches the disk after the command.
    main().finishBackup();
    EXPECT_EQ(Read(dir / "user.cds"), Read(dir / "user_bak.cds"));
    main().close();
    main().finishBackup();
    EXPECT_EQ(Read(dir / "user.cds"), Read(dir / "user_bak.cds"));
    main().exitCommand();
    shell.reset();
    Start();
    EXPECT_TRUE(fake.dialogs.shown.empty());
    EXPECT_EQ(state->schedule.record(0).text(Field::Subject), "Dentist");
}

TEST_F(SavingTest, TheBackupOfAnAddFollowsItAndAFailureThereIsSaidOnceItIsKnown) {
    Start();
    // user_bak.cds cannot be replaced: a folder with something in it stands in its place.
    fs::remove(dir / "user_bak.cds");
    fs::create_directories(dir / "user_bak.cds" / "x");
    main().form1show();
    QTest::keyClicks(editorPage()->findChild<QLineEdit*>("Edit1"), "Dentist");
    editorPage()->findChild<QToolButton*>("SpeedButton10")->click();
    // The add is in user.cds when it reports; the backup's failure is said when it is known.
    EXPECT_EQ(Load(dir / "user.cds"), state->schedule.records());
    main().finishBackup();
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_TRUE(Has(infos()[0], (dir / "user_bak.cds").string())) << infos()[0];
    EXPECT_FALSE(fs::exists(dir / "user_bak.cds.tmp"));

    // When user.cds could not take the table, the backup is the table itself, written whole.
    fs::remove_all(dir / "user_bak.cds");
    blockUserFile(true);
    main().close();
    main().finishBackup();
    EXPECT_EQ(Load(dir / "user_bak.cds"), state->schedule.records());
    EXPECT_EQ(state->schedule.recordCount(), 1u);
}

TEST_F(SavingTest, TheScanTicksMemoryFileIsWrittenAfterTheTickAndAFailureShowsOnTheClockLine) {
    Start();
    fs::create_directories(dir / "vqalerts.txt.tmp" / "x");  // the file cannot be replaced
    main().scanTick();
    main().finishAlertMemory();
    const QString line = main().findChild<QLabel*>("clockLine")->text();
    EXPECT_TRUE(line.contains(QStringLiteral("vqalerts.txt"))) << line.toStdString();
    fs::remove_all(dir / "vqalerts.txt.tmp");
    main().scanTick();
    main().finishAlertMemory();
    EXPECT_NE(Read(dir / "vqalerts.txt").find("last-scan\t2026-03-10 09:00:00"), std::string::npos);
}

TEST_F(SavingTest, ADamagedTableRepairedFromTheBackupIsSaidOnceWithDateAndPlace) {
    ScheduleTable saved;
    AddOneOff(saved, "备份里的", EncodeDate(2026, 3, 10));
    ASSERT_TRUE(WriteTableFile(dir / "user_bak.cds", saved));
    Write(dir / "user.cds", "this is no table");
    Start();
    ASSERT_EQ(infos().size(), 1u);
    const std::string said = infos()[0];
    EXPECT_TRUE(Has(said, (dir / "user.cds").string() + " 已损坏")) << said;
    EXPECT_TRUE(Has(said, ModifiedTimeText(dir / "user_bak.cds") + " 保存的备份文件 user_bak.cds"))
        << said;
    EXPECT_TRUE(Has(said, (dir / "user.cds.damaged-20260310-090000").string())) << said;
    EXPECT_EQ(Read(dir / "user.cds.damaged-20260310-090000"), "this is no table");
    EXPECT_EQ(state->schedule.record(0).text(Field::Subject), "备份里的");
}

TEST_F(SavingTest, ANewerBackupWithOtherRecordsIsOfferedAndTaken) {
    // What an earlier version left: an add reached only the backup before the program died.
    ScheduleTable added;
    AddOneOff(added, "刚加的", EncodeDate(2026, 3, 10));
    ASSERT_TRUE(WriteTableFile(dir / "user_bak.cds", added));
    fake.dialogs.answers = {true};
    Start();
    ASSERT_EQ(fake.dialogs.questionTexts().size(), 1u);
    const std::string asked = fake.dialogs.questionTexts()[0];
    EXPECT_TRUE(Has(asked, "user_bak.cds")) << asked;
    EXPECT_TRUE(Has(asked, (dir / "user.cds.older-20260310-090000").string())) << asked;
    ASSERT_EQ(state->schedule.recordCount(), 1u);
    EXPECT_EQ(Load(dir / "user.cds")[0].text(Field::Subject), "刚加的");
    EXPECT_TRUE(Load(dir / "user.cds.older-20260310-090000").empty());
}

TEST_F(SavingTest, FailingScanSavesWarnInTheTrayTellOncePerStreakAndClearWhenASaveWorks) {
    Start();
    blockUserFile(true);
    main().scanTick();
    main().scanTick();
    EXPECT_TRUE(fake.tray.warning);
    EXPECT_TRUE(main().saveWarningShown());
    EXPECT_TRUE(Has(fake.tray.toolTip,
                    "打开Quillet\n保存失败：无法写入日程文件 " + (dir / "user.cds").string()))
        << fake.tray.toolTip;
    EXPECT_FALSE(Has(fake.tray.toolTip, ".tmp"));
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_TRUE(Has(infos()[0], (dir / "user.cds").string())) << infos()[0];
    EXPECT_FALSE(Has(infos()[0], ".tmp"));

    blockUserFile(false);
    main().scanTick();
    EXPECT_FALSE(fake.tray.warning);
    EXPECT_EQ(fake.tray.toolTip, "打开Quillet");

    // A new streak is told again.
    blockUserFile(true);
    main().scanTick();
    EXPECT_TRUE(fake.tray.warning);
    EXPECT_EQ(infos().size(), 2u);
}

// A tick that rolls more records than are saved at once (the first tick after days away) writes
// them from a copy on a worker thread: the tick does not wait for the disk, the file then holds
// the rolled table, a command's save waits for it so the file ends with the latest table, and
// a failure there is told in the tray as a tick's own is.
TEST_F(SavingTest, ATickThatRollsManyRecordsSavesThemOffTheWindowsThreadInOrder) {
    ScheduleTable daily;
    for (size_t i = 0; i < kRowsSavedInBackground + 200; ++i) {
        daily.append();
        daily.setText(Field::Active, "√");
        daily.setText(Field::Subject, "每天" + std::to_string(i));
        daily.setDate(Field::StartDate, EncodeDate(2026, 3, 10));
        daily.setDate(Field::EndDate, EncodeDate(2026, 3, 10));
        daily.setDate(Field::Time, EncodeTime(20, 0, 0));
        daily.setText(Field::Daily, "√");
        daily.setText(Field::Key, "k" + std::to_string(i));
        daily.post();
    }
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", daily));
    Start();
    ASSERT_FALSE(state->tableSave->busy());

    fake.clock.set(EncodeDate(2026, 3, 11) + EncodeTime(9, 0, 0));
    main().scanTick();
    EXPECT_TRUE(state->tableSave->busy());
    EXPECT_EQ(state->schedule.record(0).date(Field::StartDate), EncodeDate(2026, 3, 11));
    state->tableSave->finish();
    EXPECT_EQ(Load(dir / "user.cds"), state->schedule.records());

    // The next day's roll, and at once an add: the add's save comes after the tick's.
    fake.clock.set(EncodeDate(2026, 3, 12) + EncodeTime(9, 0, 0));
    main().scanTick();
    ASSERT_TRUE(state->tableSave->busy());
    main().form1show();
    QTest::keyClicks(editorPage()->findChild<QLineEdit*>("Edit1"), "Dentist");
    editorPage()->findChild<QToolButton*>("SpeedButton10")->click();
    EXPECT_FALSE(state->tableSave->busy());
    const std::vector<ScheduleRecord> stored = Load(dir / "user.cds");
    EXPECT_EQ(stored, state->schedule.records());
    ASSERT_EQ(stored.size(), daily.recordCount() + 1);
    EXPECT_EQ(stored[0].date(Field::StartDate), EncodeDate(2026, 3, 12));

    // A failure of such a save: the tray warns and it is told once, after the tick.
    blockUserFile(true);
    fake.clock.set(EncodeDate(2026, 3, 13) + EncodeTime(9, 0, 0));
    main().scanTick();
    state->tableSave->finish();
    EXPECT_TRUE(fake.tray.warning);
    EXPECT_TRUE(Has(fake.tray.toolTip, "保存失败：无法写入日程文件 " + (dir / "user.cds").string()))
        << fake.tray.toolTip;
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_TRUE(Has(infos()[0], (dir / "user.cds").string())) << infos()[0];
    EXPECT_EQ(Load(dir / "user.cds")[0].date(Field::StartDate), EncodeDate(2026, 3, 12));
    blockUserFile(false);
}

// Hiding a large table's window re-saves it through the template on a worker thread: the
// window does not wait, the backup follows once user.cds holds the table, a command meanwhile
// keeps its change and has it written, and a failure is said as a re-save's is.
TEST_F(SavingTest, HidingTheWindowOfALargeTableReSavesItOffTheWindowsThread) {
    ScheduleTable many;
    for (size_t i = 0; i < kRowsSavedInBackground + 100; ++i)
        AddOneOff(many, "记录" + std::to_string(i), EncodeDate(2026, 3, 20));
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", many));
    ASSERT_TRUE(WriteTableFile(dir / "user_bak.cds", many));
    Start();
    main().form1show();
    main().close();
    EXPECT_TRUE(state->tableSave->busy());
    state->tableSave->finish();
    main().finishBackup();
    EXPECT_EQ(Load(dir / "user.cds"), state->schedule.records());
    EXPECT_EQ(Read(dir / "user.cds"), Read(dir / "user_bak.cds"));

    // An add while the re-save is on its way: kept, and in user.cds when it reports.
    main().form1show();
    main().close();
    ASSERT_TRUE(state->tableSave->busy());
    QTest::keyClicks(editorPage()->findChild<QLineEdit*>("Edit1"), "Dentist");
    editorPage()->findChild<QToolButton*>("SpeedButton10")->click();
    EXPECT_FALSE(state->tableSave->busy());
    ASSERT_EQ(state->schedule.recordCount(), many.recordCount() + 1);
    EXPECT_EQ(Load(dir / "user.cds"), state->schedule.records());

    // A re-save that cannot write: said once it is known, the table stays in memory.
    blockUserFile(true);
    const size_t told = infos().size();
    main().form1show();
    main().close();
    state->tableSave->finish();
    main().finishBackup();
    EXPECT_TRUE(fake.tray.warning);
    ASSERT_GT(infos().size(), told);
    EXPECT_TRUE(Has(infos()[told], (dir / "user.cds").string())) << infos()[told];
    EXPECT_EQ(state->schedule.recordCount(), many.recordCount() + 1);
    blockUserFile(false);
}

TEST_F(SavingTest, AFailedSaveAtExitAsksToRetryThenRescuesTheTableForTheNextStart) {
    Start();
    addOneOff("没保存的", EncodeDate(2026, 3, 11));
    blockUserFile(true);
    fake.dialogs.answers = {true, false};  // retry once, then leave
    main().exitCommand();
    EXPECT_EQ(ended->count(), 1);
    const auto asked = fake.dialogs.questionTexts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(Has(asked[0], "无法写入日程文件 " + (dir / "user.cds").string() + "："))
        << asked[0];
    EXPECT_TRUE(Has(asked[0], "是否重试保存"));
    EXPECT_FALSE(Has(asked[0], ".tmp"));
    const std::vector<fs::path> rescues = FindRescueFiles(rescueFolder());
    ASSERT_EQ(rescues.size(), 1u);
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_TRUE(Has(infos()[0], rescues[0].string())) << infos()[0];
    EXPECT_EQ(Load(rescues[0]).back().text(Field::Subject), "没保存的");
    EXPECT_TRUE(Load(dir / "user.cds").empty());

    // The next start offers it; taken, it becomes user.cds.
    shell.reset();
    blockUserFile(false);
    fake.dialogs.shown.clear();
    fake.dialogs.answers = {true};
    Start();
    ASSERT_EQ(fake.dialogs.questionTexts().size(), 1u);
    EXPECT_TRUE(Has(fake.dialogs.questionTexts()[0], rescues[0].string()));
    EXPECT_EQ(state->schedule.record(0).text(Field::Subject), "没保存的");
    EXPECT_EQ(Load(dir / "user.cds").back().text(Field::Subject), "没保存的");
    EXPECT_TRUE(FindRescueFiles(rescueFolder()).empty());
    EXPECT_EQ(fs::exists(dir / "user.cds.replaced-20260310-090000"), true);
}

TEST_F(SavingTest, AnEndingSessionWritesEverythingAndAsksNothing) {
    Start();
    main().findChild<QSpinBox*>("scanIntervalSpin")->setValue(45);
    addOneOff("会话结束前", EncodeDate(2026, 3, 11));
    main().endSession();
    EXPECT_EQ(ended->count(), 1);
    EXPECT_EQ(Load(dir / "user.cds").back().text(Field::Subject), "会话结束前");
    EXPECT_TRUE(Has(DecodeGb18030Lossy(Read(dir / "vq.ini")), "skiptime=45"));
    EXPECT_TRUE(fake.dialogs.shown.empty());

    // Nobody to answer: a table that cannot be saved goes to the rescue file at once.
    shell.reset();
    Start();
    addOneOff("救下来的", EncodeDate(2026, 3, 11));
    blockUserFile(true);
    main().endSession();
    EXPECT_TRUE(fake.dialogs.shown.empty());
    ASSERT_EQ(FindRescueFiles(rescueFolder()).size(), 1u);
    EXPECT_EQ(Load(FindRescueFiles(rescueFolder())[0]).back().text(Field::Subject), "救下来的");
}

}  // namespace
}  // namespace quillet::shell
