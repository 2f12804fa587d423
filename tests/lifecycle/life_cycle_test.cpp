// The life cycle on a recording host, fake timers and fakes of the platform: the order of the
// start-up's steps and of every way out's writes, what this copy may write, and what each
// failure says.
#include "lifecycle/life_cycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "lifecycle/names.h"
#include "platform/fakes/fake_dialogs.h"
#include "platform/fakes/fake_media_player.h"
#include "platform/fakes/fake_window_beacons.h"

namespace quillet::lifecycle {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class RecordingLauncher final : public Launcher {
  public:
    LaunchResult openWebAddress(const std::string& address) override { return {true, ""}; }
    LaunchResult openDocument(const std::string& path) override { return {true, ""}; }
    LaunchResult startProgram(const std::string& path) override {
        programs.push_back(path);
        return {true, ""};
    }
    Strings programs;
};

class FakeTimers final : public Timers {
  public:
    void start(Timer timer, int ms) override { running[timer] = ms; }
    void stop(Timer timer) override { running.erase(timer); }
    bool active(Timer timer) const override { return running.count(timer) > 0; }
    std::map<Timer, int> running;  // the active timers and their intervals
};

OpenResult Opened(OpenOutcome outcome, std::string message = {}) {
    OpenResult result;
    result.outcome = outcome;
    result.message = std::move(message);
    return result;
}

// Records every step in `log`; each step answers as its field says.
class RecordingHost final : public ProgramHost {
  public:
    ProgramPlace place;
    OpenResult opened = Opened(OpenOutcome::Opened);
    std::string soundFailure, lunarNotice, settingsUnread, memoryFailure, rollFailure;
    bool trayAvailable = true;
    bool saveSizeWorks = true, saveDirectWorks = true, settingsWork = true;
    std::string settingsError = "vq.ini 无法写入";
    std::string saveError = "user.cds 无法写入";
    ScanOutcome scanOutcome;
    mutable int busyRounds = 0;  // scanBusy answers true this many times
    ScheduleTable schedule;
    Strings log;

    ProgramPlace resolveFolders() override { return note("folders"), place; }
    std::string loadSystemSound() override { return note("sound"), soundFailure; }
    void chooseDateDisplay() override { note("dates"); }
    void resetAlertLists() override { note("alert lists"); }
    std::string loadLunarYears() override { return note("lunar"), lunarNotice; }
    OpenResult openTable(const ChooseNewerBackup&) override { return note("open"), opened; }
    ScheduleTable& table() override { return schedule; }
    std::string loadSettings() override { return note("settings read"), settingsUnread; }
    void showSettings() override { note("settings shown"); }
    void clearAutorun() override { note("autorun cleared"); }
    std::string restoreAlertMemory() override { return note("memory read"), memoryFailure; }
    std::string rollForward() override { return note("roll"), rollFailure; }
    void prepareForToday() override { note("today"); }
    bool showTray() override { return note("tray shown"), trayAvailable; }
    void hideTray() override { note("tray hidden"); }
    void startSync() override { note("sync started"); }
    void stopSync() override { note("sync stopped"); }
    void placeMiniCalendar() override { note("mini placed"); }
    void closeMiniCalendar() override { note("mini closed"); }
    void startupDone() override { note("started"); }
    int scanSeconds() const override { return 15; }
    void markReplacement() override { note("replacement titles"); }
    Strings editorLines() override { return {"line"}; }
    void showVersion(const std::string& version) override { note("version " + version); }
    void instanceClaimed() override { note("instance claimed"); }
    void instanceCloseRequested() override { note("mini hidden"); }
    void showMainWindow() override { note("main window"); }
    void showUpdateDone() override { note("update done"); }
    ScanOutcome scan(bool remember) override {
        return note(remember ? "scan+memory" : "scan"), scanOutcome;
    }
    void showMissedWhileAway() override {}
    bool scanBusy() const override { return busyRounds > 0 && busyRounds--; }
    void everySecond() override {}
    void showTime(const std::string& clockLine) override { this->clockLine = clockLine; }
    void showProblem(const std::string& text) override { note("problem " + text); }
    bool saveDirect(std::string& error) override {
        return save("save direct", saveDirectWorks, error);
    }
    bool saveSize(std::string& error) override { return save("save size", saveSizeWorks, error); }
    void saveSizeThen(std::function<void(bool, const std::string&)> done) override {
        std::string error;
        const bool ok = save("save size", saveSizeWorks, error);
        done(ok, error);
    }
    void whenTableSaved(std::function<void()> then) override { then(); }
    std::string writeBackup() override { return note("backup"), std::string(); }
    void finishBackup() override { note("backup finished"); }
    bool rememberAlerts(std::string&) override { return note("memory written"), true; }
    void finishAlertMemory() override {}
    bool saveSettings(std::string& error) override {
        return save("settings saved", settingsWork, error, settingsError);
    }
    bool saveViewFilterSettings(std::string& error) override {
        return save("filters saved", settingsWork, error, settingsError);
    }
    std::string saveDayNotes() override { return note("day notes"), std::string(); }
    void closeTable() override { note("table closed"); }
    void setSaveWarning(const std::string& error) override {
        warning = error;
        note(error.empty() ? "warning off" : "warning on");
    }
    void hideWindow() override { note("window hidden"); }
    void quit() override { note("quit"); }

    std::string clockLine, warning;

    // The log from the first step named `from` on.
    Strings since(const std::string& from) const {
        auto it = std::find(log.begin(), log.end(), from);
        return Strings(it, log.end());
    }
    bool did(const std::string& step) const {
        return std::find(log.begin(), log.end(), step) != log.end();
    }

  private:
    void note(const std::string& step) { log.push_back(step); }
    bool save(const std::string& step, bool works, std::string& error,
              const std::string& why = {}) {
        note(step);
        if (!works) error = why.empty() ? saveError : why;
        return works;
    }
};

// A life cycle on the fakes, in a program folder of its own.
struct Program : ::testing::Test {
    FakeClock clock{EncodeDate(2026, 12, 24) + EncodeTime(9, 0, 0)};
    FakeDialogs dialogs;
    FakeWindowBeacons beacons;
    RecordingLauncher launcher;
    FakeMediaPlayer player;
    FakeTimers timers;
    RecordingHost host;
    std::vector<int32_t> pumps;
    std::function<void()> duringPump;
    fs::path folder;
    LifeCycle life{LifeServices{clock, dialogs, beacons, launcher, player,
                                [this](int32_t ms) {
                                    pumps.push_back(ms);
                                    clock.advanceMs(ms);
                                    if (duringPump) duringPump();
                                }},
                   host, timers};

    void SetUp() override {
        folder =
            fs::temp_directory_path() /
            ("quillet-life-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "rescue");
        place("vq");
    }
    void TearDown() override { fs::remove_all(folder); }

    void place(const std::string& name) {
        host.place.exeName = name;
        host.place.exeFolder = host.place.dataFolder = folder;
        host.place.exePath = folder / name;
        host.place.rescueFolder = folder / "rescue";
    }
    Strings said(bool waited) const {
        Strings texts;
        for (const auto& shown : dialogs.shown)
            if (shown.kind == FakeDialogs::Kind::Information && shown.waited == waited)
                texts.push_back(shown.text);
        return texts;
    }
    size_t questions() const {
        return std::count_if(dialogs.shown.begin(), dialogs.shown.end(), [](const auto& shown) {
            return shown.kind == FakeDialogs::Kind::Question;
        });
    }
    void writeFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Program, TheRegularCopyReadsEverythingThenRunsTheTimersAndSaysWhatItHeldWithoutWaiting) {
    host.lunarNotice = "农历年表只到 2099 年";
    host.settingsUnread = "vq.ini 无法读取";
    life.start();

    EXPECT_EQ(host.log, (Strings{"folders", "sound", "dates", "alert lists", "instance claimed",
                                 "lunar", "open", "settings read", "settings shown",
                                 "autorun cleared", "memory read", "memory written", "roll",
                                 "today", "tray shown", "sync started", "mini placed", "started"}));
    EXPECT_EQ(life.phase(), Phase::Running);
    EXPECT_EQ(life.copy(), Copy::Regular);
    EXPECT_EQ(life.files(), Files::AlertMemoryRead);
    EXPECT_EQ(timers.running, (std::map<Timer, int>{{Timer::Scan, 15000},
                                                    {Timer::Banner, 1000},
                                                    {Timer::Resave, 3600000},
                                                    {Timer::Second, 1000},
                                                    {Timer::About, 100},
                                                    {Timer::Memory, 2000}}));
    EXPECT_TRUE(beacons.ownsTitle(std::string(kInstanceTitle)));
    EXPECT_TRUE(beacons.ownsTitle(std::string(kEndForUpdateTitle)));
    // Held while start-up ran, then shown as notices nothing waits for.
    EXPECT_EQ(said(false), (Strings{host.lunarNotice, host.settingsUnread}));
    EXPECT_TRUE(said(true).empty());

    // The running copy's beacons: an update ends it with its writes, a second copy shows it.
    beacons.postClose(std::string(kShowMainWindowTitle));
    EXPECT_EQ(host.log.back(), "main window");
    beacons.postClose(std::string(kEndForUpdateTitle));
    EXPECT_EQ(life.phase(), Phase::Ended);
    EXPECT_TRUE(host.did("save size"));
}

TEST_F(Program, ASecondCopyAnnouncesItselfAndEndsWithoutTouchingTheRunningCopysFiles) {
    beacons.holdElsewhere(std::string(kInstanceTitle));
    host.lunarNotice = "held notice";
    life.start();
    EXPECT_EQ(life.copy(), Copy::Second);
    EXPECT_EQ(life.phase(), Phase::Leaving);
    EXPECT_FALSE(host.did("open"));
    // What start-up held, then the message, each waited for before the quit timer runs.
    EXPECT_EQ(said(true), (Strings{std::string(kSecondCopyMessage)}));
    EXPECT_EQ(beacons.posted, Strings{std::string(kShowMainWindowTitle)});
    EXPECT_EQ(timers.running.at(Timer::Quit), 500);

    life.quitTick();
    EXPECT_EQ(life.phase(), Phase::Ended);
    for (const char* write :
         {"save size", "save direct", "settings saved", "memory written", "table closed"})
        EXPECT_FALSE(host.did(write)) << write;
    EXPECT_EQ(host.log.back(), "quit");
    EXPECT_TRUE(timers.running.empty());
    // It never held the running copy's title, so it leaves it alone.
    EXPECT_TRUE(beacons.exists(std::string(kInstanceTitle)));
}

TEST_F(Program, AStartUpThatCannotReadTheTableSaysWhyAndEndsWithoutWritingAnything) {
    struct Case {
        const char* name;
        std::function<void(RecordingHost&)> set;
        std::string says;
    };
    const Case cases[] = {
        {"no program folder", [](RecordingHost& h) { h.place.error = "无法建立文件夹"; },
         "无法建立文件夹"},
        {"no table files", [](RecordingHost& h) { h.opened.outcome = OpenOutcome::NoFiles; },
         "找不到日程文件 user.cds 和 user_bak.cds，Quillet 无法启动，即将退出。\n"
         "请重新安装或从备份中放回这两个文件之一。"},
        {"unreadable table",
         [](RecordingHost& h) { h.opened = Opened(OpenOutcome::Failed, "user.cds 读不出"); },
         "user.cds 读不出"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDialogs seen;
        FakeTimers clocks;
        RecordingHost h;
        h.place = host.place;
        c.set(h);
        FakeWindowBeacons titles;
        LifeCycle ending(LifeServices{clock, seen, titles, launcher, player, [](int32_t) {}}, h,
                         clocks);
        ending.start();
        EXPECT_EQ(ending.phase(), Phase::Leaving);
        ASSERT_EQ(seen.shown.size(), 1u);
        EXPECT_EQ(seen.shown[0].text, c.says);
        EXPECT_EQ(clocks.running, (std::map<Timer, int>{{Timer::Quit, 300}}));
        ending.quitTick();
        ending.finalWrites();
        for (const char* write : {"save size", "save direct", "settings saved", "memory written",
                                  "table closed", "settings read"})
            EXPECT_FALSE(h.did(write)) << write;
        EXPECT_EQ(h.log.back(), "quit");
    }
}

TEST_F(Program, EveryWayOutWritesTheTableSettingsAndMemoryInOrderOnce) {
    const Strings finalWrites = {"backup finished", "day notes",      "save direct",
                                 "memory written",  "settings saved", "table closed"};
    struct Case {
        const char* name;
        std::function<void(LifeCycle&)> end;
        Strings before;  // the writes of the way out before the final ones
    };
    const Case cases[] = {
        {"exit command",
         [](LifeCycle& l) { l.exitCommand(); },
         {"sync stopped", "save size", "settings saved", "day notes", "mini closed",
          "tray hidden"}},
        {"end of session",
         [](LifeCycle& l) { l.endSession(); },
         {"sync stopped", "save size", "settings saved", "day notes", "mini closed",
          "tray hidden"}},
        {"quit timer", [](LifeCycle& l) { l.quitTick(); }, {"mini closed", "tray hidden"}},
        {"the application's own end", [](LifeCycle& l) { l.finalWrites(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeWindowBeacons titles;
        FakeTimers clocks;
        FakeMediaPlayer sound;
        RecordingHost h;
        h.place = host.place;
        LifeCycle l(LifeServices{clock, dialogs, titles, launcher, sound, [](int32_t) {}}, h,
                    clocks);
        l.start();
        h.log.clear();
        c.end(l);
        Strings expected = c.before;
        expected.insert(expected.end(), finalWrites.begin(), finalWrites.end());
        if (l.ended()) expected.push_back("quit");
        EXPECT_EQ(h.log, expected);
        EXPECT_EQ(l.files(), Files::Closed);
        if (c.before.empty()) continue;
        // A second end, or the destruction after one, writes nothing more.
        h.log.clear();
        l.exitCommand();
        l.finalWrites();
        EXPECT_EQ(l.phase(), Phase::Ended);
        EXPECT_TRUE(h.log.empty());
        EXPECT_TRUE(clocks.running.empty());
        EXPECT_FALSE(titles.ownsTitle(std::string(kInstanceTitle)));
        EXPECT_FALSE(titles.ownsTitle(std::string(kClosingTitle)));
    }
}

TEST_F(Program, AReplacementWritesBackOnlyTheTableItRolled) {
    place("newvq");
    writeFile(folder / "newvq", "new program");
    life.start();
    ASSERT_EQ(life.copy(), Copy::Replacement);
    host.log.clear();
    life.quitTick();
    EXPECT_EQ(host.since("save direct"),
              (Strings{"save direct", "table closed", "quit"}));  // no settings, no memory file
}

TEST_F(Program, AFailedSaveAtTheEndAsksToRetryThenKeepsTheTableInARescueFile) {
    life.start();
    host.saveSizeWorks = host.saveDirectWorks = false;
    dialogs.answers = {true, false};  // retry once, then give up
    life.exitCommand();
    EXPECT_EQ(questions(), 2u);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "save size"), 2);
    const auto rescues = FindRescueFiles(folder / "rescue");
    ASSERT_EQ(rescues.size(), 1u);
    const Strings texts = said(true);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("现在的日程已存到救援文件：\n" + rescues[0].string()),
              std::string::npos);
}

TEST_F(Program, AtTheEndOfTheSessionNothingIsAskedOrSaidButTheRescueFileIsWritten) {
    life.start();
    dialogs.shown.clear();
    host.saveSizeWorks = host.saveDirectWorks = host.settingsWork = false;
    life.endSession();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(FindRescueFiles(folder / "rescue").size(), 1u);
    EXPECT_EQ(life.farewell(), Farewell::Session);
}

TEST_F(Program, ARescueFolderThatCannotBeWrittenIsSaidWithTheLossItMeans) {
    life.start();
    dialogs.shown.clear();
    fs::remove_all(folder / "rescue");
    writeFile(folder / "rescue", "a file where the folder should be");
    host.saveSizeWorks = host.saveDirectWorks = false;
    dialogs.defaultAnswer = false;
    life.exitCommand();
    const Strings texts = said(true);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("救援文件也无法写入"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("自上次成功保存以来的修改将会丢失"), std::string::npos);
}

TEST_F(Program, ScanTickSaveFailuresWarnInTheTrayAndAreSaidOncePerStreak) {
    life.start();
    dialogs.shown.clear();
    host.scanOutcome = {true, "磁盘已满"};
    life.scanTick();
    life.scanTick();
    EXPECT_EQ(life.saves(), Saves::Failing);
    EXPECT_EQ(host.warning, "磁盘已满");
    ASSERT_EQ(said(true).size(), 1u);
    EXPECT_EQ(
        said(true)[0],
        "定时保存日程失败，修改还只在内存中：\n磁盘已满\n\n托盘图标会一直提示，直到保存再次成功。");
    EXPECT_EQ(host.log[host.log.size() - 4], "scan+memory");  // the memory file goes with the tick

    host.scanOutcome = {true, ""};
    life.scanTick();
    EXPECT_EQ(life.saves(), Saves::Fine);
    EXPECT_EQ(host.warning, "");
    // A new streak is said again; a command's failure only warns (the command says it).
    host.scanOutcome = {true, "又满了"};
    life.scanTick();
    EXPECT_EQ(said(true).size(), 2u);
    host.scanOutcome = {true, ""};
    life.scanTick();
    host.saveDirectWorks = false;
    EXPECT_EQ(life.saveSchedule(), host.saveError);
    EXPECT_EQ(host.warning, host.saveError);
    EXPECT_EQ(said(true).size(), 2u);
}

TEST_F(Program, TheSameSettingsFailureOfTheEndsTwoSavesIsSaidOnce) {
    life.start();
    dialogs.shown.clear();
    host.settingsWork = false;
    life.exitCommand();
    EXPECT_EQ(said(true), Strings{host.settingsError});
}

TEST_F(Program, TheCloseBoxSavesBeforeTheWindowHidesAndWaitsForTheScanFirst) {
    life.start();
    host.log.clear();
    host.busyRounds = 2;
    life.closeToTray();
    EXPECT_EQ(pumps, (std::vector<int32_t>{300, 300}));
    EXPECT_EQ(host.log,
              (Strings{"filters saved", "save size", "settings saved", "window hidden", "backup"}));
}

TEST_F(Program, AClockJumpScansAtOnceWhereScansRun) {
    life.start();
    life.secondTick();
    EXPECT_EQ(host.clockLine, "现在时间: 2026-12-24 09:00:00  星期四");
    host.log.clear();
    clock.advanceMs(1000);
    life.secondTick();
    EXPECT_FALSE(host.did("scan+memory"));
    clock.set(clock.now() + 2 * kOneMinute);  // a sleep: the steady clock stood still
    life.secondTick();
    EXPECT_TRUE(host.did("scan+memory"));
}

TEST_F(Program, TheUpdateHandsOverOnceTheRunningCopyHasEndedAndCleansUpAfterwards) {
    place("newvq");
    writeFile(folder / "newvq", "new program");
    writeFile(folder / "vq", "old program");
    beacons.holdElsewhere(std::string(kInstanceTitle));
    beacons.holdElsewhere(std::string(kEndForUpdateTitle));
    // The running copy ends a little after it was asked to.
    duringPump = [this] {
        if (std::count(beacons.posted.begin(), beacons.posted.end(),
                       std::string(kEndForUpdateTitle)) &&
            pumps.size() > 3)
            beacons.elsewhere.erase(std::string(kInstanceTitle));
    };
    life.start();
    EXPECT_EQ(readFile(folder / "vq"), "new program");
    EXPECT_EQ(launcher.programs, Strings{(folder / "vq").string()});
    EXPECT_FALSE(fs::exists(folder / std::string(kReplacementMarker)));
    EXPECT_EQ(timers.running.at(Timer::Quit), 4000);
    EXPECT_TRUE(host.did("open"));  // it rolls the table on as the new copy will read it

    // The new vq: its version in the title, newvq and the marker gone, the window shown.
    FakeWindowBeacons titles;
    FakeTimers clocks;
    RecordingHost h;
    h.place = host.place;
    h.place.exeName = "vq";
    fs::create_directories(folder / std::string(kDownFolder));
    writeFile(folder / std::string(kDownFolder) / std::string(kNewVersionFile), "2.0\r\n");
    LifeCycle fresh(LifeServices{clock, dialogs, titles, launcher, player, [](int32_t) {}}, h,
                    clocks);
    fresh.start();
    EXPECT_TRUE(h.did("version 2.0"));
    EXPECT_EQ(titles.posted.front(), std::string(kProgressTitle));
    ASSERT_TRUE(clocks.active(Timer::Cleanup));
    fresh.cleanupTick();
    EXPECT_FALSE(fs::exists(folder / "newvq"));
    EXPECT_EQ(h.log.back(), "update done");
}

TEST_F(Program, AnUpdateWhoseRunningCopyWillNotEndReplacesNothing) {
    place("newvq");
    writeFile(folder / "newvq", "new program");
    writeFile(folder / "vq", "old program");
    beacons.holdElsewhere(std::string(kInstanceTitle));
    beacons.holdElsewhere(std::string(kEndForUpdateTitle));
    beacons.closeRemovesElsewhere = false;
    life.start();
    EXPECT_EQ(readFile(folder / "vq"), "old program");
    EXPECT_TRUE(launcher.programs.empty());
    EXPECT_EQ(life.phase(), Phase::Leaving);
    EXPECT_EQ(said(true), Strings{std::string(kStillRunningMessage)});
    EXPECT_FALSE(host.did("open"));
    EXPECT_FALSE(fs::exists(folder / std::string(kReplacementMarker)));
}

}  // namespace
}  // namespace quillet::lifecycle
