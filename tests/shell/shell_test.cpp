// The shell on fake services in a temporary program folder: start-up and its files, second
// copy, close, exit, autorun, the update hand-over and the banner in the main window.
#include "shell/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "alerts/alert_system.h"
#include "calendar/holidays.h"
#include "core/helpers.h"
#include "data/table_files.h"
#include "editor/editor_page.h"
#include "editor/schedule_list_page.h"
#include "lifecycle/files.h"
#include "lifecycle/names.h"
#include "platform/fakes/fake_services.h"
#include "shell/about_window.h"
#include "shell/banner.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell_fixture.h"
#include "views/mini_calendar.h"

namespace fs = std::filesystem;

namespace quillet::shell {

using namespace quillet::lifecycle;
namespace {

TEST_F(ShellTest, StartupPromotesVersionClaimsTitleAddsTrayAndStartsTimers) {
    Write(dir / "vqdown" / "版本.txt", EncodeGb18030("120609A\r\nold\r\n"));
    Write(dir / "vqdown" / "新版本.txt", EncodeGb18030("120701B\r\n"));
    fs::remove(dir / "user.cds");
    ASSERT_TRUE(WriteEmptyTableFile(dir / "user_bak.cds"));
    Start();

    EXPECT_TRUE(infos().empty()) << infos().front();
    EXPECT_TRUE(main().windowTitle().endsWith(QStringLiteral("  版本:120701B")));
    EXPECT_FALSE(fs::exists(dir / "vqdown" / "新版本.txt"));
    EXPECT_EQ(Read(dir / "vqdown" / "版本.txt"), EncodeGb18030("120701B\r\n"));
    // The roll-forward of start-up writes user.cds again from the backup it opened.
    EXPECT_TRUE(fs::exists(dir / "user.cds"));
    EXPECT_TRUE(fake.beacons.ownsTitle(std::string(kInstanceTitle)));
    EXPECT_EQ(shell->miniCalendar().windowTitle().toStdString(), kInstanceTitle);
    // The copy with the title shows its mini calendar (the option is on by default).
    EXPECT_TRUE(shell->miniCalendar().isVisible());
    EXPECT_TRUE(fake.tray.visible);
    EXPECT_EQ(fake.tray.toolTip, "打开Quillet");
    EXPECT_FALSE(main().isVisible());  // never shown by start-up
    EXPECT_EQ(fake.player.fileName(), (dir / "vq.wav").string());

    EXPECT_TRUE(main().scanTimer()->isActive());
    EXPECT_EQ(main().scanTimer()->interval(), 10000);
    EXPECT_EQ(main().bannerTimer()->interval(), 1000);
    EXPECT_EQ(main().resaveTimer()->interval(), 3600000);
    EXPECT_TRUE(main().secondTimer()->isActive());
    EXPECT_TRUE(main().aboutTimer()->isActive());
    EXPECT_FALSE(main().quitTimer()->isActive());

    // 100 ms later: the saved autorun choice (on by default) and the splash with the version.
    main().aboutTimerTick();
    EXPECT_EQ(autorun(), "\"" + (dir / "vq").string() + "\"");
    EXPECT_TRUE(shell->aboutWindow().isVisible());
    EXPECT_EQ(shell->aboutWindow().versionText(), QStringLiteral("版本:120701B　"));
}

// The lunar list at start: a replacement that ends before today is used and said once, naming
// the file and its last day; a malformed one is said once and the shipped list takes its place.
TEST_F(ShellTest, LunarListThatEndsBeforeTodayIsSaidOnce) {
    const std::string rl = (dir / "vqdown" / "RL.txt").generic_string();
    Write(dir / "vqdown" / "RL.txt", "2010-02-14:\r\n2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n");
    Start();
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_NE(infos()[0].find(rl + " 只排到 2011-02-02"), std::string::npos) << infos()[0];
    EXPECT_NE(infos()[0].find("2026-03-10"), std::string::npos) << infos()[0];
    EXPECT_EQ(state->lunarYears.lastDay(), EncodeDate(2011, 2, 2));
}

// The holiday files at start: a bad one in the data folder is said once with its name and its
// year stays as shipped; from 1 December the unknown coming year is said once.
TEST_F(ShellTest, HolidayFilesAndTheComingYearAreSaidOnceAtStart) {
    fs::create_directories(dir / "vqdown" / "holidays");
    Write(dir / "vqdown" / "holidays" / "2027.json", "{\"year\": 2027, \"days\": [");
    fake.clock.set(EncodeDate(2027, 12, 2) + EncodeTime(9, 0, 0));
    Start();
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_NE(infos()[0].find("2027.json"), std::string::npos) << infos()[0];
    EXPECT_NE(infos()[0].find("2028 年的节假日安排"), std::string::npos) << infos()[0];
    EXPECT_TRUE(HolidaysInForce().isDayOff(EncodeDate(2027, 2, 8)));
    PutHolidaysInForce(HolidayCalendar::Shipped());
}

// "导入节假日安排…" checks the chosen file and copies it into the data folder, where it is in
// force at once; a bad one is refused with its name and reason and nothing is copied.
TEST_F(ShellTest, TheOptionsPageImportsAYearsHolidays) {
    Start();
    Write(dir / "bad.json",
          "{\"year\": 2028, \"days\": [{\"name\": \"春节\", "
          "\"date\": \"2027-01-26\", \"isOffDay\": true}]}");
    Write(dir / "notice.json",
          "{\"year\": 2028, \"days\": [{\"name\": \"春节\", "
          "\"date\": \"2028-01-26\", \"isOffDay\": true}]}");
    auto* button = main().findChild<QPushButton*>("importHolidaysButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), QStringLiteral("导入节假日安排…"));
    fake.dialogs.files.push_back((dir / "bad.json").string());
    button->click();
    ASSERT_FALSE(infos().empty());
    EXPECT_NE(infos().back().find("bad.json"), std::string::npos) << infos().back();
    EXPECT_FALSE(fs::exists(dir / "vqdown" / "holidays" / "2028.json"));
    fake.dialogs.files.push_back((dir / "notice.json").string());
    button->click();
    EXPECT_NE(infos().back().find("已导入 2028 年"), std::string::npos) << infos().back();
    EXPECT_TRUE(fs::exists(dir / "vqdown" / "holidays" / "2028.json"));
    EXPECT_TRUE(HolidaysInForce().isDayOff(EncodeDate(2028, 1, 26)));
    PutHolidaysInForce(HolidayCalendar::Shipped());
}

TEST_F(ShellTest, MalformedLunarListIsSaidOnceAndTheShippedListUsed) {
    const std::string rl = (dir / "vqdown" / "RL.txt").generic_string();
    Write(dir / "vqdown" / "RL.txt", "2010-02-14:\r\n2010[?]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n");
    Start();
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_NE(infos()[0].find(rl + " 第2行有误"), std::string::npos) << infos()[0];
    EXPECT_NE(infos()[0].find("随程序提供的农历年表"), std::string::npos) << infos()[0];
    EXPECT_EQ(state->lunarYears.lines(), LunarYearList::Shipped().lines());
}

TEST_F(ShellTest, BothScheduleFilesMissingSaysSoAndEndsWithoutWriting) {
    fs::remove(dir / "user.cds");
    Start();
    ASSERT_EQ(infos().size(), 1u);
    EXPECT_NE(infos()[0].find("user_bak.cds"), std::string::npos);
    EXPECT_TRUE(main().quitTimer()->isActive());
    EXPECT_FALSE(main().scanTimer()->isActive());
    EXPECT_FALSE(fake.tray.visible);
    main().quitTick();
    EXPECT_EQ(ended->count(), 1);
    EXPECT_FALSE(fs::exists(dir / "user.cds"));
    EXPECT_FALSE(fs::exists(dir / "vq.ini"));
}

TEST_F(ShellTest, FifosInPlaceOfTheOutsideFilesAreReportedAndStartUpGoesOn) {
    // Each of these blocked start-up (or the window's first showing) for ever.
    const fs::path down = dir / "vqdown";
    for (const fs::path& f : {dir / "vq.ini", down / "RL.txt", down / "版本.txt",
                              down / "新版本.txt", down / "vqdown.txt"}) {
        fs::remove(f);
        ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0) << f;
    }
    Start();
    EXPECT_TRUE(fake.tray.visible);
    EXPECT_TRUE(main().scanTimer()->isActive());
    ASSERT_EQ(infos().size(), 2u);
    EXPECT_NE(infos()[0].find("RL.txt"), std::string::npos) << infos()[0];
    EXPECT_NE(infos()[0].find("不是普通文件"), std::string::npos) << infos()[0];
    EXPECT_NE(infos()[1].find("vq.ini 是命名管道"), std::string::npos) << infos()[1];
    EXPECT_EQ(fs::status(down / "新版本.txt").type(), fs::file_type::fifo);

    main().aboutTimerTick();  // the splash reads the version file
    EXPECT_EQ(shell->aboutWindow().versionText(), QStringLiteral("版本:"));
    main().form1show();  // the window's first showing reads the banner list
    QTest::qWait(20);
    main().bannerTick();
    EXPECT_EQ(infos().back(), std::string(kMissingFilesMessage));
    EXPECT_EQ(main().bannerRotation().index(), -1);
    // vq.ini could not be read, so it is not written over either, and what was said at the
    // start is not said again at each save.
    const size_t said = infos().size();
    main().close();
    main().close();
    EXPECT_EQ(infos().size(), said);
    EXPECT_EQ(fs::status(dir / "vq.ini").type(), fs::file_type::fifo);
}

TEST_F(ShellTest, SecondCopyAnnouncesItselfAndEndsTouchingNothing) {
    fake.beacons.holdElsewhere(std::string(kInstanceTitle));
    fake.keys.setValue(RootKey::LocalMachine, kAutorunKey, kAutorunValue, "\"/opt/q/vq\"");
    const int keyWrites = fake.keys.writeCount;
    const auto before = fs::last_write_time(dir / "user.cds");
    Start();
    EXPECT_EQ(infos(), std::vector<std::string>{std::string(kSecondCopyMessage)});
    // After its message it brings the running copy's main window to the front.
    EXPECT_EQ(fake.beacons.posted, std::vector<std::string>{std::string(kShowMainWindowTitle)});
    EXPECT_TRUE(main().quitTimer()->isActive());
    EXPECT_EQ(main().quitTimer()->interval(), 500);
    EXPECT_FALSE(main().scanTimer()->isActive());
    EXPECT_FALSE(main().aboutTimer()->isActive());
    EXPECT_FALSE(fake.beacons.ownsTitle(std::string(kInstanceTitle)));
    main().quitTick();
    EXPECT_EQ(ended->count(), 1);
    EXPECT_FALSE(shell->aboutWindow().isVisible());
    EXPECT_EQ(fake.keys.writeCount, keyWrites);
    EXPECT_EQ(autorun(), "\"/opt/q/vq\"");
    EXPECT_EQ(fs::last_write_time(dir / "user.cds"), before);
    EXPECT_FALSE(fs::exists(dir / "vq.ini"));
}

TEST_F(ShellTest, ASecondCopysRequestBringsTheMainWindowToTheFront) {
    Start();
    EXPECT_FALSE(main().isVisible());
    EXPECT_TRUE(fake.beacons.postClose(std::string(kShowMainWindowTitle)));
    EXPECT_TRUE(main().isVisible());
}

TEST_F(ShellTest, AutorunEntryIsEmptiedAtStartThenWrittenFromTheBox) {
    fake.keys.setValue(RootKey::LocalMachine, kAutorunKey, kAutorunValue, "  \"/old/vq\" ");
    Start();
    EXPECT_EQ(autorun(), "");  // the box shows its initial unticked state here
    main().aboutTimerTick();
    const std::string quoted = "\"" + (dir / "vq").string() + "\"";
    EXPECT_EQ(autorun(), quoted);
    auto* box = main().findChild<QCheckBox*>("autorunBox");
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(shell->aboutWindow().autorunBox()->isChecked());
    box->click();  // off: the value stays, empty
    EXPECT_EQ(autorun(), "");
    EXPECT_FALSE(shell->aboutWindow().autorunBox()->isChecked());
    shell->aboutWindow().autorunBox()->click();  // the about box passes its state on
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(autorun(), quoted);
}

TEST_F(ShellTest, CloseAndMinimiseHideAndWriteTheFiles) {
    Start();
    fs::remove(dir / "user.cds");
    main().form1show();
    EXPECT_TRUE(main().isVisible());
    main().close();
    EXPECT_FALSE(main().isVisible());
    EXPECT_EQ(ended->count(), 0);
    EXPECT_TRUE(fs::exists(dir / "user.cds"));
    main().finishBackup();  // the backup reaches the disk after the close
    EXPECT_TRUE(fs::exists(dir / "user_bak.cds"));

    fs::remove(dir / "user.cds");
    fs::remove(dir / "user_bak.cds");
    main().form1show();
    main().showMinimized();
    QTest::qWait(50);
    EXPECT_FALSE(main().isVisible());
    EXPECT_TRUE(fs::exists(dir / "user.cds"));
    main().finishBackup();
    EXPECT_TRUE(fs::exists(dir / "user_bak.cds"));
    EXPECT_EQ(ended->count(), 0);

    // Left click on the tray icon brings it back.
    fake.tray.handler(TrayActivation::LeftClick);
    EXPECT_TRUE(main().isVisible());
}

TEST_F(ShellTest, TheMainWindowComesBackWhereTheUserLastHadIt) {
    Start();
    main().form1show();
    // Moved by the user through the window manager, not by the program: the widget learns the
    // new place, but nothing marks it as one the program asked for.
    main().windowHandle()->setFramePosition(QPoint(321, 123));
    QCoreApplication::processEvents();
    const QPoint place = main().pos();
    ASSERT_EQ(place, QPoint(321, 123));
    ASSERT_FALSE(main().testAttribute(Qt::WA_Moved));
    main().close();
    // Shown by the program itself: the tray, a double click on a reminder row.
    fake.tray.handler(TrayActivation::LeftClick);
    // Shown again at a place the program asks for (a window manager places a window that asks
    // for none wherever it likes).
    EXPECT_EQ(main().pos(), place);
    EXPECT_TRUE(main().testAttribute(Qt::WA_Moved));
    main().close();
    main().showScheduleList();
    EXPECT_EQ(main().pos(), place);
}

TEST_F(ShellTest, TheClockLineHasRoomBeforeTheWindowsEdge) {
    Start();
    main().form1show();
    main().secondTick();
    QCoreApplication::processEvents();
    auto* clock = main().findChild<QLabel*>("clockLine");
    const int textRight = clock->geometry().right() - clock->contentsMargins().right();
    EXPECT_GE(clock->width(), clock->fontMetrics().horizontalAdvance(clock->text()));
    EXPECT_GE(main().width() - 1 - textRight, 10);
}

TEST_F(ShellTest, SettingsAreRestoredIntoTheControlsAndSavedOnClose) {
    Write(dir / "vq.ini", EncodeGb18030("[vq]\r\nissound=1\r\nskiptime=3\r\npage1=2\r\n"
                                        "soundfilename=/no/such.wav\r\n总是显示日历=0\r\n"
                                        "helpurl=https://help.example.net/\r\n"
                                        "isnotify=0\r\n"));
    Start();
    EXPECT_TRUE(main().findChild<QCheckBox*>("soundAlertBox")->isChecked());
    // Desktop notifications turned off in the file, on again from the options page.
    auto* notify = main().findChild<QCheckBox*>("desktopNotifyBox");
    EXPECT_FALSE(notify->isChecked());
    EXPECT_FALSE(main().alerts().notifications()->enabled());
    notify->click();
    EXPECT_TRUE(main().alerts().notifications()->enabled());
    EXPECT_FALSE(main().findChild<QCheckBox*>("alwaysMiniCalendarBox")->isChecked());
    EXPECT_EQ(main().findChild<QSpinBox*>("scanIntervalSpin")->value(), 10);
    EXPECT_EQ(main().scanTimer()->interval(), 10000);
    EXPECT_EQ(main().upperNotebook()->currentIndex(), 2);
    EXPECT_EQ(main().findChild<QLineEdit*>("defaultSoundEdit")->text().toStdString(),
              (dir / "vq.wav").string());
    // Option off: the mini calendar sits wholly above the screen.
    EXPECT_EQ(shell->miniCalendar().y(), -(shell->miniCalendar().height() + 2));
    // Ticking the option brings it into view.
    main().findChild<QCheckBox*>("alwaysMiniCalendarBox")->click();
    EXPECT_GE(shell->miniCalendar().y(), 0);
    EXPECT_TRUE(shell->miniCalendar().isVisible());
    main().findChild<QCheckBox*>("alwaysMiniCalendarBox")->click();
    main().findChild<QPushButton*>("helpButton")->click();
    EXPECT_EQ(fake.launcher.webAddresses.back(), "https://help.example.net/");

    main().findChild<QSpinBox*>("scanIntervalSpin")->setValue(45);
    EXPECT_EQ(main().scanTimer()->interval(), 45000);
    main().form1show();
    main().close();
    const std::string ini = DecodeGb18030Lossy(Read(dir / "vq.ini"));
    for (const char* key :
         {"issound=1", "isbeep=0", "skiptime=45", "page1=2", "page2=0", "总是显示日历=0",
          "自动运行=0", "显示节_tl=1", "显示停止的_1m=0", "日历top=", "日历left=", "isnotify=1"})
        EXPECT_NE(ini.find(key), std::string::npos) << key;
}

TEST_F(ShellTest, ExitFromTheTrayMenuWritesAndRemovesTheIcon) {
    Start();
    fs::remove(dir / "user.cds");
    QAction* exit = nullptr;
    for (QAction* a : main().trayMenu()->actions())
        if (a->text() == QStringLiteral("退出Quillet")) exit = a;
    ASSERT_TRUE(exit);
    exit->trigger();
    EXPECT_EQ(ended->count(), 1);
    EXPECT_FALSE(fake.tray.visible);
    EXPECT_TRUE(fs::exists(dir / "user.cds"));
    EXPECT_TRUE(fs::exists(dir / "vq.ini"));
    EXPECT_FALSE(fake.beacons.ownsTitle(std::string(kInstanceTitle)));
    EXPECT_FALSE(shell->miniCalendar().isVisible());
}

TEST_F(ShellTest, PauseAllAsksAndTheTrayItemFollowsTheBox) {
    Start();
    auto* box = main().findChild<QCheckBox*>("pauseAllBox");
    QAction* item = nullptr;
    for (QAction* a : main().trayMenu()->actions())
        if (a->text() == QStringLiteral("暂停所有提醒")) item = a;
    ASSERT_TRUE(box && item);
    fake.dialogs.answers = {false, true};
    box->click();  // No
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(state->pauseAll.on());
    item->trigger();  // Yes, through the tray
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(state->pauseAll.on());
    EXPECT_EQ(fake.dialogs.questionTexts(),
              (std::vector<std::string>{"是否真的暂停所有日程?", "是否真的暂停所有日程?"}));

    // While it is on the scan leaves a passed one-off record alone.
    addOneOff("past", EncodeDate(2026, 3, 8));
    main().scanTick();
    EXPECT_EQ(cell(0, 0), QStringLiteral("√"));

    // Off through the box asks nothing; the tray item follows, and the scan works again.
    box->click();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(state->pauseAll.on());
    item->trigger();  // on again: asked, answered No (no answer left)
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(fake.dialogs.questionTexts().size(), 3u);
    main().scanTick();
    EXPECT_EQ(cell(0, 0), QStringLiteral("▉"));
}

TEST_F(ShellTest, EditorAndListSitInTheNotebooksAndShareTheTable) {
    {
        ScheduleTable stored;
        AddOneOff(stored, "stored", EncodeDate(2026, 3, 20));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", stored));
    }
    Start();
    ASSERT_TRUE(editorPage());
    ASSERT_TRUE(grid());
    EXPECT_EQ(main().upperNotebook()->tabText(0), QStringLiteral("提醒内容"));
    EXPECT_EQ(main().lowerNotebook()->tabText(0), QStringLiteral("Quillet列表"));
    // The list shows the table opened at start-up.
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("stored"));
    // Start-up put the editor's dates on today.
    EXPECT_EQ(editorPage()->findChild<QDateEdit*>("DateTimePicker1")->date(), QDate(2026, 3, 10));

    // The notebook gives the editor page its height: the text field stays clear of the row below.
    main().form1show();
    auto* page = editorPage();
    const QRect memo = page->findChild<QWidget*>("Memo1")->geometry();
    const QRect sound = page->findChild<QWidget*>("Edit5")->geometry();
    EXPECT_LT(memo.bottom(), sound.top());

    // A double-click on the list loads the record into the editor, on the editor page.
    main().upperNotebook()->setCurrentIndex(2);
    emit grid()->doubleClicked(grid()->model()->index(0, 1));
    EXPECT_EQ(main().upperNotebook()->currentIndex(), 0);
    EXPECT_EQ(editorPage()->findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("stored"));
    EXPECT_EQ(editorPage()->commands().editorKey(), "stored-key");

    // The list's picture button opens the search window; "主题:" raises the reminder window.
    grid()->parentWidget()->findChild<QToolButton*>("searchButton")->click();
    EXPECT_TRUE(shell->searchWindow().isVisible());
    auto* subjectLabel = editorPage()->findChild<QLabel*>("subjectLabel");
    QTest::mouseClick(subjectLabel, Qt::LeftButton);
    EXPECT_TRUE(shell->reminderWindow().isVisible());
}

TEST_F(ShellTest, RecordAddedInTheEditorShowsInTheListAndLandsInTheBackup) {
    Start();
    main().form1show();
    auto* subject = editorPage()->findChild<QLineEdit*>("Edit1");
    QTest::keyClicks(subject, "Dentist");
    editorPage()->findChild<QScrollBar*>("ScrollBar1")->setValue(9 * 60);  // 09:00:00
    EXPECT_EQ(main().scanTimer()->interval(), 10000);
    editorPage()->findChild<QToolButton*>("SpeedButton10")->click();

    EXPECT_TRUE(infos().empty()) << infos().front();
    ASSERT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("Dentist"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("2026-03-10"));
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    // The next scan comes five seconds after the change.
    EXPECT_EQ(main().scanTimer()->interval(), 5000);
    EXPECT_TRUE(main().scanTimer()->isActive());

    main().finishBackup();
    std::vector<ScheduleRecord> saved;
    ASSERT_TRUE(LoadTableFile(dir / "user_bak.cds", saved));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].text(Field::Subject), "Dentist");
    EXPECT_EQ(saved[0].text(Field::Key).rfind("Dentist　－－(", 0), 0u);

    // The scan tick's changes reach the list row by row: the record is due at once (its time
    // is now), and the list is not rebuilt for it.
    QSignalSpy reset(grid()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(grid()->model(), &QAbstractItemModel::dataChanged);
    fake.clock.advanceMs(60000);
    main().scanTick();
    EXPECT_EQ(reset.count(), 0);
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
    EXPECT_FALSE(cell(0, 10).isEmpty());  // 已提醒日期时间
}

TEST_F(ShellTest, NoTrayShowsTheWindowSaysWhyAndOffersExit) {
    fake.tray.available = false;
    Start();
    EXPECT_TRUE(main().isVisible());
    ASSERT_FALSE(infos().empty());
    EXPECT_NE(infos().back().find("托盘"), std::string::npos);
    auto* exit = main().findChild<QPushButton*>("exitButton");
    ASSERT_TRUE(exit);
    EXPECT_FALSE(exit->isHidden());
    main().close();  // nothing to hide into: the window stays reachable
    QTest::qWait(20);
    EXPECT_EQ(ended->count(), 0);
    exit->click();
    EXPECT_EQ(ended->count(), 1);
}

// What start-up has to say (a damaged alert memory, a malformed lunar list, no tray, a
// settings file that is no file) never holds back the reminders: each notice comes once the
// timers run, and nothing waits for its answer. A start-up that ends the program says what it
// held and its last word before the quit timer runs, and waits for each.
TEST_F(ShellTest, StartUpNoticesComeAfterTheTimersAndWaitForNobody) {
    fake.tray.available = false;
    Write(dir / "vqalerts.txt", "garbage\n");
    Write(dir / "vqdown" / "RL.txt", "2010-02-14:\r\n2011[0]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n");
    fs::create_directory(dir / "vq.ini");
    std::vector<bool> timersRan;
    fake.dialogs.whileInformationShown = [&](const auto&) {
        timersRan.push_back(main().scanTimer()->isActive() && main().secondTimer()->isActive());
    };
    Start();
    const auto& shown = fake.dialogs.shown;
    ASSERT_EQ(shown.size(), 4u);
    for (const char* said : {"vqalerts.txt", "RL.txt", "vq.ini 是文件夹", "托盘"}) {
        const auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& box) {
            return box.text.find(said) != std::string::npos;
        });
        ASSERT_NE(it, shown.end()) << said;
        EXPECT_FALSE(it->waited) << said;
    }
    EXPECT_EQ(timersRan, std::vector<bool>(4, true));
}

TEST_F(ShellTest, AStartUpThatEndsTheProgramSaysItAllBeforeTheQuitTimer) {
    Write(dir / "vqdown" / "RL.txt", "2010-02-14:\r\n2011[0]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n");
    fs::remove(dir / "user.cds");
    std::vector<bool> quitting;
    fake.dialogs.whileInformationShown = [&](const auto&) {
        quitting.push_back(main().quitTimer()->isActive());
    };
    Start();
    const auto& shown = fake.dialogs.shown;
    ASSERT_EQ(shown.size(), 2u);  // the lunar list, read before the table, and the last word
    for (const auto& box : shown) EXPECT_TRUE(box.waited) << box.text;
    EXPECT_EQ(quitting, std::vector<bool>(2, false));
    EXPECT_NE(shown.back().text.find("user_bak.cds"), std::string::npos);
    EXPECT_TRUE(main().quitTimer()->isActive());
    EXPECT_FALSE(main().scanTimer()->isActive());
}

TEST_F(ShellTest, ReplacementCopyReplacesVqStartsItAndQuits) {
    Write(dir / "vq", "old program");
    Start("newvq");
    EXPECT_EQ(main().windowTitle().toStdString(), lifecycle::kReplacementTitle);
    EXPECT_EQ(Read(dir / "vq"), "#!program newvq");
    EXPECT_EQ(fake.launcher.programs, std::vector<std::string>{(dir / "vq").string()});
    EXPECT_FALSE(fs::exists(dir / "newvq已经启动"));
    EXPECT_TRUE(main().quitTimer()->isActive());
    EXPECT_EQ(main().quitTimer()->interval(), 4000);
    EXPECT_FALSE(main().scanTimer()->isActive());
    EXPECT_FALSE(main().aboutTimer()->isActive());
    EXPECT_FALSE(fake.beacons.ownsTitle(std::string(kInstanceTitle)));
    EXPECT_EQ(fake.keys.writeCount, 0);
}

// The replacement is known by its name without regard to case; it copies itself, whatever its
// exact spelling, and never leaves the folder without a vq.
TEST_F(ShellTest, ReplacementSpeltOtherwiseStillReplacesVq) {
    Write(dir / "vq", "old program");
    Start("NewVQ");
    EXPECT_EQ(Read(dir / "vq"), "#!program NewVQ");
    EXPECT_EQ(fake.launcher.programs, std::vector<std::string>{(dir / "vq").string()});
}

TEST_F(ShellTest, ReplacementWaitsWhileTheClosingCopyStillRuns) {
    Write(dir / "vq", "old program");
    fake.beacons.holdElsewhere(std::string(kClosingTitle));
    int pumps = 0;
    fake.onPump = [&](int32_t ms) {
        if (ms == 400 && ++pumps == 3) fake.beacons.elsewhere.clear();
    };
    Start("newvq");
    EXPECT_EQ(pumps, 3);
    EXPECT_EQ(Read(dir / "vq"), "#!program newvq");
}

// An update started while the program runs: the running copy is asked to end and only once
// it has given its titles up is vq deleted, copied over and started.
TEST_F(ShellTest, ReplacementEndsTheRunningCopyBeforeReplacingIt) {
    Write(dir / "vq", "old program");
    fake.beacons.holdElsewhere(std::string(kInstanceTitle));
    fake.beacons.holdElsewhere(std::string(kEndForUpdateTitle));
    std::vector<std::string> vqWhileItRan;
    fake.onPump = [&](int32_t ms) {
        if (ms != 400 || !fake.beacons.elsewhere.count(std::string(kInstanceTitle))) return;
        vqWhileItRan.push_back(Read(dir / "vq"));
        // The old copy has been asked; it closes down on the second round.
        if (vqWhileItRan.size() == 2) fake.beacons.elsewhere.clear();
    };
    Start("newvq");
    EXPECT_EQ(fake.beacons.posted, std::vector<std::string>{std::string(kEndForUpdateTitle)});
    EXPECT_EQ(vqWhileItRan, (std::vector<std::string>{"old program", "old program"}));
    EXPECT_EQ(Read(dir / "vq"), "#!program newvq");
    EXPECT_EQ(fake.launcher.programs, std::vector<std::string>{(dir / "vq").string()});
    EXPECT_EQ(main().quitTimer()->interval(), 4000);
}

// A running copy that cannot be asked (an older version) or that does not end: nothing is
// replaced or started, the user is told why, and this copy ends without touching the files.
TEST_F(ShellTest, ReplacementRefusesWhileTheOldCopyKeepsRunning) {
    for (const bool canBeAsked : {false, true}) {
        SCOPED_TRACE(canBeAsked ? "does not end" : "cannot be asked");
        shell.reset();
        state.reset();
        fake.beacons.elsewhere.clear();
        fake.beacons.holdElsewhere(std::string(kInstanceTitle));
        if (canBeAsked) fake.beacons.holdElsewhere(std::string(kEndForUpdateTitle));
        fake.beacons.closeRemovesElsewhere = false;
        fake.pumps.clear();
        Write(dir / "vq", "old program");
        const std::string table = Read(dir / "user.cds");
        Start("newvq");
        EXPECT_EQ(Read(dir / "vq"), "old program");
        EXPECT_TRUE(fake.launcher.programs.empty());
        ASSERT_FALSE(infos().empty());
        EXPECT_EQ(infos().back(), kStillRunningMessage);
        EXPECT_FALSE(fs::exists(dir / "newvq已经启动"));
        EXPECT_EQ(std::count(fake.pumps.begin(), fake.pumps.end(), 400), canBeAsked ? 101 : 0);
        EXPECT_TRUE(main().quitTimer()->isActive());
        EXPECT_EQ(main().quitTimer()->interval(), 300);
        main().quitTick();
        EXPECT_EQ(ended->count(), 1);
        EXPECT_EQ(Read(dir / "user.cds"), table);  // the running copy's table, untouched
        for (const std::string& text : infos()) EXPECT_NE(text, kUpdateDoneText);
    }
}

// The running copy's side: the update's request ends it as the exit command does.
TEST_F(ShellTest, AnUpdatesRequestEndsTheRunningCopyWithItsFinalWrites) {
    Start();
    ASSERT_TRUE(fake.beacons.ownsTitle(std::string(kEndForUpdateTitle)));
    addOneOff("会议", EncodeDate(2026, 3, 12));
    EXPECT_TRUE(fake.beacons.postClose(std::string(kEndForUpdateTitle)));
    EXPECT_EQ(ended->count(), 1);
    std::vector<ScheduleRecord> saved;
    ASSERT_TRUE(LoadTableFile(dir / "user.cds", saved));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FALSE(fake.beacons.ownsTitle(std::string(kInstanceTitle)));
    EXPECT_FALSE(fake.beacons.ownsTitle(std::string(kEndForUpdateTitle)));
}

TEST_F(ShellTest, NewVqCleansUpTheReplacementAndReportsSuccess) {
    Write(dir / "newvq", "fresh");
    Write(dir / "newvq已经启动", "x");
    QString editorText;
    state = nullptr;
    Write(dir / "vq", "#!program vq");
    state = std::make_unique<ProgramState>(fake.services(), dir / "vq");
    shell = std::make_unique<Shell>(*state);
    main().hooks().setEditorText = [&](const QString& t) { editorText = t; };
    main().runStartup();
    EXPECT_EQ(fake.beacons.posted, std::vector<std::string>{std::string(kProgressTitle)});
    ASSERT_TRUE(main().cleanupTimer()->isActive());
    EXPECT_EQ(main().cleanupTimer()->interval(), 1000);
    main().cleanupTick();
    EXPECT_FALSE(fs::exists(dir / "newvq"));
    EXPECT_FALSE(fs::exists(dir / "newvq已经启动"));
    EXPECT_TRUE(main().isVisible());
    EXPECT_EQ(main().upperNotebook()->currentIndex(), 0);
    EXPECT_EQ(editorText, QStringLiteral("升级成功!"));
}

TEST_F(ShellTest, BannerRunsOnlyWhileTheWindowShowsAndClickOpensTheLink) {
    Write(dir / "vqdown" / "b2.png", "");
    Start();
    QImage picture(669, 36, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "vqdown" / "b2.png").string())));
    main().bannerTick();  // hidden: nothing read, nothing shown
    EXPECT_EQ(main().bannerRotation().index(), -1);
    main().clickBanner();  // before the first picture: the default address
    EXPECT_EQ(fake.launcher.webAddresses.back(), "https://quillet.example.org/");

    main().form1show();
    main().bannerTick();  // b1.png exists but does not load: 30 ms to the next
    EXPECT_EQ(main().bannerTimer()->interval(), 30);
    main().bannerTick();
    EXPECT_EQ(main().bannerPicture(), QStringLiteral("b2.png"));
    EXPECT_EQ(main().bannerTimer()->interval(), 4000);
    main().clickBanner();  // the update keyword: the download page
    EXPECT_EQ(fake.launcher.webAddresses.back(), "https://quillet.example.org/download");
}

TEST_F(ShellTest, BannerShowsOnlyPicturesOfItsFolderForAtLeastASecond) {
    Write(dir / "vqdown" / "vqdown.txt",
          ScrambleBannerList("h\r\n../outside.png*1*https://out.example/*2*5000\r\n"
                             "b2.png*1*https://two.example/*2*1\r\n"));
    QImage picture(669, 36, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (const fs::path& f : {dir / "outside.png", dir / "vqdown" / "b2.png"})
        ASSERT_TRUE(picture.save(QString::fromStdString(f.string())));
    Start();
    main().form1show();
    for (int tick = 0; tick < 3; ++tick) {
        main().bannerTick();
        EXPECT_EQ(main().bannerPicture(), QStringLiteral("b2.png"));
        EXPECT_EQ(main().bannerTimer()->interval(), 1000);
        EXPECT_EQ(main().bannerRotation().currentLink(), "https://two.example/");
    }
}

TEST_F(ShellTest, MissingBannerFilesAreReportedWhenTheWindowShows) {
    fs::remove(dir / "vqdown" / "vqdown.txt");
    Start();
    main().form1show();
    QTest::qWait(20);
    ASSERT_FALSE(infos().empty());
    EXPECT_EQ(infos().back(), std::string(kMissingFilesMessage));
}

TEST_F(ShellTest, WindowsExistWithTheirSizesAndCaptions) {
    Start();
    EXPECT_EQ(shell->reminderWindow().size(), QSize(362, 327));
    EXPECT_EQ(shell->reminderWindow().windowTitle(), QStringLiteral("日程提醒:"));
    EXPECT_EQ(shell->searchWindow().size(), QSize(376, 334));
    EXPECT_EQ(shell->deskCalendar().windowTitle(), QStringLiteral("8天日程 记事 台历"));
    EXPECT_EQ(shell->monthChart().size(), QSize(551, 388));
    EXPECT_EQ(shell->aboutWindow().size(), QSize(400, 258));
    shell->deskCalendar().show();
    shell->deskCalendar().close();
    EXPECT_FALSE(shell->deskCalendar().isVisible());
    EXPECT_EQ(main().lowerNotebook()->count(), 4);
    EXPECT_FALSE(main().lowerNotebook()->isTabVisible(1));
    const QStringList upper = {QStringLiteral("提醒内容"), QStringLiteral("倒计时"),
                               QStringLiteral("选 项")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(main().upperNotebook()->tabText(i), upper[i]);
}

}  // namespace
}  // namespace quillet::shell
