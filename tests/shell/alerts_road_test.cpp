// The road of one reminder through the whole program on fake services and a fake clock: a
// record in user.cds, the start-up, the scan timer's tick, the reminder window with its sound,
// snooze and dismiss; a record that names a program; the alerts' pages and dialogs in the
// main window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "alerts/alert_system.h"
#include "alerts/countdown_page.h"
#include "alerts/missed_window.h"
#include "alerts/sound_dialog.h"
#include "shell_fixture.h"
#include "views/mini_calendar.h"

namespace quillet::shell {
namespace {

class AlertsRoadTest : public ShellTest {
  protected:
    // A one-off record due today at 09:00:00, the fake clock's moment at start.
    void StoreDueRecord(const std::string& subject, const std::string& content,
                        const std::string& sound = "") {
        ScheduleTable stored;
        stored.append();
        stored.setText(Field::Active, "√");
        stored.setText(Field::Subject, subject);
        stored.setText(Field::Content, content);
        stored.setDate(Field::StartDate, EncodeDate(2026, 3, 10));
        stored.setDate(Field::EndDate, EncodeDate(2026, 3, 10));
        stored.setDate(Field::Time, EncodeTime(9, 0, 0));
        stored.setText(Field::SoundPath, sound);
        stored.setText(Field::Key, subject + "　－－(4242)");
        stored.post();
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    ReminderWindow& window() { return shell->reminderWindow(); }
    QString listRow(int row) {
        return window().findChild<QListWidget*>("CheckListBox1")->item(row)->text();
    }
    void click(const char* button) { window().findChild<QPushButton*>(button)->click(); }
    // The rise comes from the window's own 100 ms timer after the tick.
    bool risesSoon() {
        return QTest::qWaitFor([this] { return window().isVisible(); }, 2000);
    }
    std::vector<ScheduleRecord> storedRecords() {
        std::vector<ScheduleRecord> records;
        EXPECT_TRUE(LoadTableFile(dir / "user.cds", records));
        return records;
    }
};

TEST_F(AlertsRoadTest, DueRecordRisesWithItsSoundSnoozesComesBackAndIsDismissed) {
    Write(dir / "vq.ini", EncodeGb18030("[vq]\r\nissound=1\r\nskiptime=30\r\n"));
    StoreDueRecord("Dentist", "Bring the card");
    Start();
    EXPECT_TRUE(infos().empty()) << infos().front();
    EXPECT_EQ(main().scanTimer()->interval(), 30000);
    EXPECT_FALSE(window().isVisible());
    // The mini calendar's first refresh, 100 ms after it shows, pushes the scan like every
    // view's: let it run before the scan ticks are looked at.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !shell->miniCalendar().refreshTimer()->isActive(); }, 2000));

    main().scanTick();
    EXPECT_FALSE(state->scanBusy.set);
    ASSERT_TRUE(risesSoon());
    EXPECT_EQ(window().objectName(), QStringLiteral("ReminderWindow"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("日程提醒:"));
    EXPECT_EQ(listRow(0), QStringLiteral("Dentist"));
    EXPECT_EQ(window().findChild<QPlainTextEdit*>("Memo1")->toPlainText(),
              QStringLiteral("Bring the card"));
    EXPECT_EQ(window().findChild<QPushButton*>("SpeedButton3")->text(),
              QStringLiteral("提醒时间: 2026-03-10 09:00:00"));
    EXPECT_EQ(fake.player.played, std::vector<std::string>{(dir / "vq.wav").string()});
    // Raising an alert puts the next scan ten seconds away.
    EXPECT_EQ(main().scanTimer()->interval(), 10000);
    // The next tick finds the same subjects: no second sound, the configured interval again.
    main().scanTick();
    EXPECT_EQ(fake.player.played.size(), 1u);
    EXPECT_EQ(main().scanTimer()->interval(), 30000);

    // "再提醒" with the one row and the default ten minutes; the close writes user.cds.
    fs::remove(dir / "user.cds");
    click("SpeedButton1");
    EXPECT_FALSE(window().isVisible());
    ASSERT_EQ(state->snoozed.size(), 1u);
    EXPECT_EQ(state->snoozed.rows[0].dueTime, "2026-03-10 09:10:00");
    EXPECT_TRUE(state->pending.empty());
    EXPECT_EQ(main().scanTimer()->interval(), 5000);
    ASSERT_EQ(storedRecords().size(), 1u);
    EXPECT_EQ(storedRecords()[0].asText(Field::RemindedAt), "2026-03-10 09:00:00");
    ASSERT_EQ(main().remindedList()->count(), 1);
    EXPECT_EQ(main().remindedList()->item(0)->text(), QStringLiteral("Dentist"));

    // The one-second tick re-arms it in its second; the next scan tick shows it again.
    fake.clock.set(EncodeDate(2026, 3, 10) + EncodeTime(9, 9, 59));
    main().secondTick();
    EXPECT_TRUE(state->pending.empty());
    fake.clock.set(EncodeDate(2026, 3, 10) + EncodeTime(9, 10, 0));
    main().secondTick();
    EXPECT_EQ(state->pending.size(), 1u);
    EXPECT_EQ(main().findChild<QLabel*>("clockLine")->text(),
              QStringLiteral("现在时间: 2026-03-10 09:10:00  星期二"));
    main().scanTick();
    ASSERT_TRUE(risesSoon());
    EXPECT_EQ(listRow(0), QStringLiteral("Dentist"));
    EXPECT_EQ(fake.player.played.size(), 2u);

    // Showing the main window stops the reminder sound.
    ASSERT_EQ(fake.player.mode(), MediaMode::Playing);
    main().form1show();
    EXPECT_NE(fake.player.mode(), MediaMode::Playing);
    EXPECT_EQ(fake.player.fileName(), (dir / "vq.wav").string());

    // "知道了": hidden, nothing snoozed this time, user.cds written again.
    fs::remove(dir / "user.cds");
    click("SpeedButton2");
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(state->snoozed.size(), 1u);
    EXPECT_TRUE(state->pending.empty());
    EXPECT_TRUE(fs::exists(dir / "user.cds"));
    EXPECT_EQ(main().remindedList()->count(), 2);
}

// A snooze outlives the program: kept in vqalerts.txt at the close, it comes back once at the
// first scan of the next start when its moment passed meanwhile.
TEST_F(AlertsRoadTest, SnoozeOutlivesTheProgramAndComesBackOnce) {
    StoreDueRecord("Dentist", "Bring the card");
    Start();
    main().scanTick();
    ASSERT_TRUE(risesSoon());
    click("SpeedButton1");
    EXPECT_NE(Read(dir / "vqalerts.txt")
                  .find("snooze\t2026-03-10 09:10:00\tDentist　－－(4242)\tDentist\n"),
              std::string::npos);
    main().exitCommand();  // the program ends before the snooze's moment
    shell.reset();
    state.reset();

    fake.clock.set(EncodeDate(2026, 3, 10) + EncodeTime(9, 30, 0));
    Start();
    EXPECT_TRUE(infos().empty()) << infos().front();
    ASSERT_EQ(state->pending.size(), 1u);
    EXPECT_EQ(state->pending.rows[0].key, "Dentist　－－(4242)");
    main().scanTick();
    ASSERT_TRUE(risesSoon());
    EXPECT_EQ(window().findChild<QListWidget*>("CheckListBox1")->count(), 1);
    EXPECT_EQ(listRow(0), QStringLiteral("Dentist"));
    // Nothing is owed any more: the next start brings nothing back.
    click("SpeedButton2");
    EXPECT_EQ(Read(dir / "vqalerts.txt").find("snooze"), std::string::npos);
    EXPECT_EQ(main().missedWindow(), nullptr);
}

// Away for days: the first scan lists what the catch-up no longer reaches, in a window of its
// own whose button opens the record; and a wake from sleep scans at once.
TEST_F(AlertsRoadTest, MissedWhileAwayIsListedAndAWakeScansAtOnce) {
    ScheduleTable stored;
    stored.append();
    stored.setText(Field::Active, "√");
    stored.setText(Field::Subject, "Pills");
    stored.setDate(Field::StartDate, EncodeDate(2026, 3, 6));
    stored.setDate(Field::EndDate, EncodeDate(2026, 3, 6));
    stored.setDate(Field::Time, EncodeTime(20, 0, 0));
    stored.setText(Field::Daily, "√");
    stored.setText(Field::Key, "Pills　－－(77)");
    stored.post();
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    Write(dir / "vqalerts.txt", "quillet-alerts 1\nlast-scan\t2026-03-06 12:00:00\n");
    Start();  // 2026-03-10 09:00
    EXPECT_EQ(main().missedWindow(), nullptr);
    main().scanTick();
    ASSERT_TRUE(risesSoon());  // 03-09 20:00, within the catch-up
    EXPECT_EQ(listRow(0), QStringLiteral("Pills"));
    MissedWindow* missed = main().missedWindow();
    ASSERT_NE(missed, nullptr);
    EXPECT_TRUE(missed->isVisible());
    EXPECT_EQ(missed->windowTitle(), QStringLiteral("离开期间错过的提醒"));
    QTableWidget* rows = missed->table();
    ASSERT_EQ(rows->rowCount(), 3);
    EXPECT_EQ(rows->item(0, 0)->text(), QStringLiteral("2026-03-06 20:00:00"));
    EXPECT_EQ(rows->item(2, 0)->text(), QStringLiteral("2026-03-08 20:00:00"));
    EXPECT_EQ(rows->item(2, 1)->text(), QStringLiteral("Pills"));
    qobject_cast<QPushButton*>(rows->cellWidget(1, 2))->click();
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(editorPage()->findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("Pills"));
    main().finishAlertMemory();  // the tick's write of the memory file runs on a worker
    EXPECT_NE(Read(dir / "vqalerts.txt").find("last-scan\t2026-03-10 09:00:00"), std::string::npos);
    click("SpeedButton2");

    // Asleep from 09:00 until the next evening 21:00: the steady clock stood still. The
    // one-second tick after the wake scans at once.
    main().secondTick();
    fake.clock.set(EncodeDate(2026, 3, 11) + EncodeTime(21, 0, 0));
    state->pending.clear();
    main().secondTick();
    ASSERT_EQ(state->pending.size(), 1u);  // queued by a scan, not 10 to 60 s later
    ASSERT_TRUE(risesSoon());
    EXPECT_EQ(listRow(0), QStringLiteral("Pills"));
    EXPECT_EQ(window().findChild<QPushButton*>("SpeedButton3")->text(),
              QStringLiteral("提醒时间: 2026-03-11 21:00:00"));
}

TEST_F(AlertsRoadTest, RecordNamingAProgramStartsItOnceAndRaisesNoWindow) {
    const fs::path program = dir / "backup-tool";
    Write(program, "#!/bin/sh\nexit 0\n");
    ::chmod(program.c_str(), 0755);
    StoreDueRecord("Backup", "Nightly backup", program.string());
    Start();
    main().scanTick();
    fake.clock.advanceMs(10000);
    main().scanTick();
    EXPECT_EQ(fake.launcher.programs, std::vector<std::string>{program.string()});
    EXPECT_TRUE(state->pending.empty());
    EXPECT_FALSE(window().riseArmed());
    QTest::qWait(150);
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(fake.player.played.empty());
}

TEST_F(AlertsRoadTest, CountdownPageAndSoundDialogsLiveInTheMainWindow) {
    Start();
    auto* page = qobject_cast<CountdownPage*>(main().upperNotebook()->widget(1));
    ASSERT_TRUE(page);
    EXPECT_EQ(main().upperNotebook()->tabText(1), QStringLiteral("倒计时"));
    EXPECT_EQ(page->parentWidget()->parentWidget(), main().upperNotebook());

    // "浏 览" and the editor's "【声音】" ask the one open dialog, from the program folder.
    const std::string chosen = (dir / "ring.mp3").string();
    fake.dialogs.files = {chosen, chosen};
    main().findChild<QPushButton*>("browseSoundButton")->click();
    EXPECT_EQ(main().findChild<QLineEdit*>("defaultSoundEdit")->text().toStdString(), chosen);
    editorPage()->findChild<QToolButton*>("soundButton")->click();
    EXPECT_EQ(editorPage()->findChild<QLineEdit*>("Edit5")->text().toStdString(), chosen);
    const std::vector<std::string> filters(kSoundFileFilters.begin(), kSoundFileFilters.end());
    ASSERT_EQ(fake.dialogs.shown.size(), 2u);
    for (const auto& shown : fake.dialogs.shown) {
        EXPECT_EQ(shown.filters, filters);
        EXPECT_EQ(shown.text, dir.string());
    }
}

}  // namespace
}  // namespace quillet::shell
