#include "lifecycle/life_cycle.h"

#include <cstdio>
#include <exception>

#include "core/date_text.h"
#include "data/atomic_file.h"
#include "data/settings.h"
#include "lifecycle/files.h"
#include "lifecycle/names.h"

namespace quillet::lifecycle {

namespace fs = std::filesystem;

namespace {
constexpr const char* kTitle = "Quillet";
}  // namespace

LifeCycle::LifeCycle(LifeServices services, ProgramHost& host, Timers& timers)
    : s_(std::move(services)), host_(host), timers_(timers) {}

bool LifeCycle::tableOpen() const {
    return files_ == Files::TableOpen || settingsRead();
}

// ---------------------------------------------------------------------------------------
// What is said

void LifeCycle::message(const std::string& text) {
    if (text.empty() || farewell_ == Farewell::Session) return;
    if (notices_.hold(text)) return;
    s_.dialogs.information(text, kTitle);
}

void LifeCycle::showStartupNotices(bool wait) {
    for (const std::string& text : notices_.release()) {
        if (farewell_ == Farewell::Session) break;
        if (wait)
            s_.dialogs.information(text, kTitle);
        else
            s_.dialogs.notice(text, kTitle);
    }
}

void LifeCycle::sayBeforeEnd(const std::string& text) {
    // The quit timer starts after these are answered: a box still open would end with it.
    showStartupNotices(true);
    message(text);
}

void LifeCycle::endAtStart(const std::string& text) {
    // Start-up cannot go on: say why, then end without writing anything, so that neither the
    // table nor the settings are overwritten by a copy that never read them.
    sayBeforeEnd(text);
    phase_ = Phase::Leaving;
    startQuitTimer(300);
}

// ---------------------------------------------------------------------------------------
// Start-up

void LifeCycle::start() {
    if (phase_ != Phase::Created) return;
    phase_ = Phase::Starting;
    timers_.stop(Timer::Startup);
    // Nothing said on the way waits for an answer before the reminders run: the notices are
    // held and shown once the timers are going (or before the end, when this copy ends).
    notices_.begin();
    try {
        startup();
    } catch (const std::exception& e) {
        message(e.what());
    }
    if (notices_.holding()) showStartupNotices(!timers_.active(Timer::Scan));
    if (phase_ == Phase::Starting) phase_ = Phase::Running;
}

void LifeCycle::startup() {
    // Program folder: the executable's, or the per-user folder for a read-only install.
    place_ = host_.resolveFolders();
    if (!place_.error.empty()) return endAtStart(place_.error);
    message(place_.movedNotice);

    // The default sound is part of the installation. Without it alerts still come, only
    // silently, so a missing file is reported and start-up goes on.
    message(host_.loadSystemSound());
    host_.chooseDateDisplay();

    const bool replacement = place_.exeName == "newvq";
    const bool installed = place_.exeName == "vq";
    if (replacement) {
        copy_ = Copy::Replacement;
        // The replacement copy runs no reminders and ends soon: its messages wait as before.
        showStartupNotices(true);
        if (!handOverReplacement()) return;
    }
    if (installed) finishPreviousUpdate();
    host_.resetAlertLists();

    if (installed && !claimInstance()) return;
    if (copy_ == Copy::Undecided) copy_ = Copy::Other;
    // The regular copy owns the files; the replacement copy writes the table it rolled
    // (as the new copy has read the same one) but leaves settings and autorun alone.

    message(host_.loadLunarYears());
    message(host_.loadHolidays());
    const OpenResult opened =
        host_.openTable([this](const NewerBackupFound& found) { return chooseNewerBackup(found); });
    if (opened.outcome == OpenOutcome::NoFiles)
        return endAtStart(
            "找不到日程文件 user.cds 和 user_bak.cds，Quillet 无法启动，即将退出。\n"
            "请重新安装或从备份中放回这两个文件之一。");
    if (!opened.ok()) return endAtStart(opened.message);
    files_ = Files::TableOpen;
    reportOpened(opened);
    if (mayWrite()) offerRescueFiles();

    if (const std::string unread = host_.loadSettings(); !unread.empty()) {
        // Said once: the saves fail with the same words while it lasts.
        message(unread);
        settingsError_ = unread;
    }
    files_ = Files::SettingsRead;
    host_.showSettings();
    if (mayWrite()) {
        host_.clearAutorun();
        // The snoozes and the last scan of the previous run, before the start-up roll.
        message(host_.restoreAlertMemory());
        files_ = Files::AlertMemoryRead;
        // Written again at once: the snoozes that passed are queued now, and a program
        // stopped before its first scan must not bring them back a second time.
        rememberAlerts();
    }
    message(host_.rollForward());

    host_.prepareForToday();
    if (!host_.showTray()) {
        message(
            "桌面没有提供系统托盘，Quillet 无法显示托盘图标。\n"
            "主窗口将保留在任务栏中：关闭或最小化窗口只会把它最小化；"
            "退出请用「选 项」页上的「退出Quillet」按钮。");
    }
    if (mayWrite()) {
        startPeriodicTimers();
        // Only the copy that owns the files syncs them.
        host_.startSync();
    }
    host_.placeMiniCalendar();
    host_.startupDone();
    // The reminders run: what start-up found is said now, and nothing waits for it.
    showStartupNotices(!mayWrite());
    releaseMemorySoon();
}

bool LifeCycle::chooseNewerBackup(const NewerBackupFound& found) {
    return s_.dialogs.question(
        "备份文件 " + found.backup.string() + "（" + found.backupTime + " 保存）比日程文件 " +
        found.user.string() + "（" + found.userTime +
        " 保存）新，而且记录不同：上次保存日程文件可能没有完成。\n\n是否用较新的备份文件恢复日程？"
        "\n选“是”：使用备份文件，原来的日程文件保留为 " +
        found.userAside.string() + "\n选“否”：使用日程文件，备份文件另存为 " +
        found.backupAside.string());
}

void LifeCycle::reportOpened(const OpenResult& opened) {
    if (opened.outcome == OpenOutcome::Salvaged) {
        // No file read whole: what could be read is the table now, and the user must know
        // how much of it is gone and where the damaged files are.
        message("日程文件已损坏，也没有可用的备份。\n" + opened.message);
        return;
    }
    if (opened.outcome != OpenOutcome::Repaired) return;
    // The user gets back what the backup held: deleted records return, recent ones are gone.
    message("日程文件 " + TableFiles(place_.dataFolder).user().string() +
            " 已损坏，无法读取。\n已用 " + opened.backupTime + " 保存的备份文件 " +
            std::string(kBackupFile) + " 恢复了日程：那以后的修改不在其中。\n损坏的文件保留为：\n" +
            opened.keptAside.string() + "\n\n" + opened.message);
}

void LifeCycle::offerRescueFiles() {
    std::vector<fs::path> rescues = FindRescueFiles(place_.rescueFolder);
    ScheduleTable& table = host_.table();
    const TableFiles files(place_.dataFolder);
    bool restored = false;
    // The newest first: it holds the latest table.
    for (auto it = rescues.rbegin(); it != rescues.rend(); ++it) {
        const fs::path& rescue = *it;
        std::vector<ScheduleRecord> records;
        if (LoadTableFile(rescue, records) && records == table.records()) {
            // The table reached user.cds after all: nothing to offer.
            DeleteFileIfThere(rescue);
            continue;
        }
        fs::path kept;
        if (!restored &&
            s_.dialogs.question("上次退出时日程没能保存到 " + files.user().string() +
                                "，当时的日程存在救援文件：\n" + rescue.string() + "（" +
                                ModifiedTimeText(rescue) +
                                "）\n\n是否用它恢复日程？\n选“是”：恢复，现在的日程文件改名保留。\n"
                                "选“否”：不恢复，救援文件改名保留，以后不再提示。")) {
            fs::path aside;
            const FileResult r = RestoreRescueFile(table, files, rescue, s_.clock, aside);
            if (r) {
                restored = true;
                message("已用救援文件恢复日程。" +
                        (aside.empty() ? std::string()
                                       : "\n原来的日程文件保留为：\n" + aside.string()));
                continue;
            }
            message("无法用救援文件恢复日程：" + r.message);
        }
        if (KeepRescueFile(rescue, kept) && !restored)
            message("救援文件保留为：\n" + kept.string());
    }
}

bool LifeCycle::claimInstance() {
    const auto secondCopy = [this] {
        copy_ = Copy::Second;
        phase_ = Phase::Leaving;
        sayBeforeEnd(std::string(kSecondCopyMessage));
        s_.beacons.postClose(std::string(kShowMainWindowTitle));
        // This copy only announces itself and ends; it reads and writes nothing of the
        // running copy's (the autorun entry and vq.ini stay as the running copy keeps them).
        startQuitTimer(500);
        return false;
    };
    if (s_.beacons.exists(std::string(kInstanceTitle))) return secondCopy();
    // False when another copy took the title in the meantime.
    if (!s_.beacons.claim(std::string(kInstanceTitle), [this] { host_.instanceCloseRequested(); }))
        return secondCopy();
    copy_ = Copy::Regular;
    host_.instanceClaimed();
    // An update asks this copy to end before it replaces the program.
    s_.beacons.claim(std::string(kEndForUpdateTitle), [this] { exitCommand(); });
    s_.beacons.claim(std::string(kShowMainWindowTitle), [this] { host_.showMainWindow(); });
    return true;
}

void LifeCycle::startPeriodicTimers() {
    timers_.start(Timer::About, 100);
    timers_.start(Timer::Scan, ClampSkipTime(host_.scanSeconds()) * 1000);
    timers_.start(Timer::Banner, 1000);
    timers_.start(Timer::Resave, 3600000);
    timers_.start(Timer::Second, 1000);
}

// ---------------------------------------------------------------------------------------
// Update hand-over (in the copy named newvq) and the clean-up (in the new vq)

bool LifeCycle::handOverReplacement() {
    host_.markReplacement();
    s_.beacons.claim(std::string(kReplacementTitle), {});

    const fs::path marker = place_.exeFolder / fs::path(std::string(kReplacementMarker));
    const std::vector<std::string> lines = host_.editorLines();
    WriteTextLines(marker, lines);
    s_.pumpDelay(100);
    if (!FileExists(marker)) WriteTextLines(marker, lines);

    // The running copy must end first, as it would for an installer: on this system its
    // program file can be deleted while it runs, and it would run on, old, beside the new one.
    // It is asked to end (it writes its table and settings as at any exit); one that cannot be
    // asked, or that does not end in time, keeps the update from going ahead.
    const bool oldCopyRuns = s_.beacons.exists(std::string(kInstanceTitle));
    const bool asked = oldCopyRuns && s_.beacons.postClose(std::string(kEndForUpdateTitle));
    bool clear = false;
    for (int round = 0; round < 101 && (asked || !oldCopyRuns); ++round) {
        s_.pumpDelay(400);
        if (!s_.beacons.exists(std::string(kClosingTitle)) &&
            !s_.beacons.exists(std::string(kInstanceTitle))) {
            clear = true;
            break;
        }
    }
    DeleteFileIfThere(marker);
    if (FileExists(marker)) DeleteFileIfThere(marker);
    if (!clear) {
        // Nothing replaced, and this copy reads and writes nothing of the running one's.
        endAtStart(std::string(kStillRunningMessage));
        return false;
    }
    s_.pumpDelay(1000);

    const fs::path installed = place_.exeFolder / fs::path(ExecutableFileName("vq"));
    // Copy from this very executable: its name matched "newvq" without regard to case or an
    // executable suffix, so the file may be spelt otherwise than the plain name. Without it
    // there, the installed vq must not be deleted.
    const fs::path fresh = place_.exePath;
    if (FileExists(fresh) && DeleteFileIfThere(installed)) {
        std::error_code ec;
        // copy_file keeps the permission bits, so the new vq stays executable.
        fs::copy_file(fresh, installed, fs::copy_options::overwrite_existing, ec);
        if (!ec) {
            const LaunchResult started = s_.launcher.startProgram(installed.string());
            if (!started) message(started.error);
        } else {
            message(std::string(kManualReplaceMessage));
        }
        startQuitTimer(4000);
        s_.pumpDelay(3500);
    } else {
        message(std::string(kManualReplaceMessage));
        startQuitTimer(300);
    }
    return true;
}

void LifeCycle::finishPreviousUpdate() {
    if (const auto version =
            PromoteAndReadVersion(place_.dataFolder / fs::path(std::string(kDownFolder))))
        host_.showVersion(*version);
    if (FileExists(place_.exeFolder / fs::path(ExecutableFileName("newvq")))) {
        s_.beacons.postClose(std::string(kProgressTitle));
        timers_.start(Timer::Cleanup, 1000);
    }
}

void LifeCycle::cleanupTick() {
    timers_.stop(Timer::Cleanup);
    const fs::path marker = place_.exeFolder / fs::path(std::string(kReplacementMarker));
    if (FileExists(marker)) DeleteFileIfThere(marker);
    const fs::path fresh = place_.exeFolder / fs::path(ExecutableFileName("newvq"));
    for (int wait : {3000, 3000, 5000}) {
        if (FileExists(fresh) && !DeleteFileIfThere(fresh)) {
            s_.pumpDelay(wait);
            DeleteFileIfThere(fresh);
        }
    }
    if (FileExists(fresh)) return;
    host_.showUpdateDone();
}

// ---------------------------------------------------------------------------------------
// The timers' work

void LifeCycle::scanTick() {
    if (phase_ == Phase::Ended) return;
    const ScanOutcome outcome = host_.scan(files_ == Files::AlertMemoryRead && mayWrite());
    // Told once the tick is over, so that a message box does not hold the scan's busy mark.
    if (outcome.wrote) noteSave(outcome.error.empty(), outcome.error, true);
    releaseMemorySoon();
    // What fell due while the program was not running, once, at the first scan after a start.
    host_.showMissedWhileAway();
}

void LifeCycle::scanNow() {
    // Only where scans run at all (the regular copy after start-up); the tick keeps its own
    // guard against running inside another.
    if (timers_.active(Timer::Scan)) scanTick();
}

void LifeCycle::secondTick() {
    try {
        host_.everySecond();
        const DateValue now = s_.clock.now();
        // A sleep, a suspended virtual machine or a clock change: what fell due meanwhile
        // comes now, not at the next interval.
        if (jumpWatch_.jumped(now, s_.clock.steadyMs())) scanNow();
        host_.showTime("现在时间: " + FormatDateTimeSep(now, DateSep()) + "  星期" +
                       WeekdayGlyph(now));
    } catch (...) {
    }
}

void LifeCycle::resaveTick() {
    waitWhileScanBusy();
    saveSize();
}

void LifeCycle::startQuitTimer(int ms) {
    timers_.start(Timer::Quit, ms);
}

void LifeCycle::releaseMemorySoon() {
    if (phase_ != Phase::Ended && !timers_.active(Timer::Memory))
        timers_.start(Timer::Memory, 2000);
}

void LifeCycle::waitWhileScanBusy() {
    while (host_.scanBusy()) s_.pumpDelay(300);
}

// ---------------------------------------------------------------------------------------
// Saves

void LifeCycle::noteSave(bool ok, const std::string& error, bool scanTick) {
    if (ok) {
        if (saves_ == Saves::Fine) return;
        saves_ = Saves::Fine;
        host_.setSaveWarning({});
        return;
    }
    host_.setSaveWarning(error.empty() ? "?" : error);
    if (saves_ == Saves::Failing) return;
    saves_ = Saves::Failing;
    // A command shows its own failure; the scan tick runs unseen behind the hidden window.
    if (scanTick)
        message("定时保存日程失败，修改还只在内存中：\n" + error +
                "\n\n托盘图标会一直提示，直到保存再次成功。");
}

std::string LifeCycle::saveSchedule() {
    if (!tableOpen()) return {};
    std::string error;
    const bool ok = host_.saveDirect(error);
    noteSave(ok, error, false);
    return ok ? std::string() : error;
}

void LifeCycle::saveSize() {
    if (!tableOpen() || !mayWrite()) return;
    // A large table is written and read back on a worker: the window does not wait for it.
    host_.saveSizeThen([this](bool ok, const std::string& error) {
        if (ok) {
            noteSave(true, {}, false);
            releaseMemorySoon();  // the copy and the reload's freed pages
            return;
        }
        noteSave(false, error, false);
        message(error);
    });
}

void LifeCycle::settingsSaved(bool ok, const std::string& error) {
    if (ok) {
        settingsError_.clear();
        return;
    }
    // The end saves twice (exit command, final writes); the same failure is said once.
    if (error != settingsError_) message(error);
    settingsError_ = error;
}

void LifeCycle::saveSettings() {
    // Only the regular copy writes vq.ini, and only once it has read it: a copy that is
    // ending at once must not overwrite the running copy's settings with its own defaults.
    if (!settingsRead() || !mayWrite()) return;
    std::string error;
    const bool ok = host_.saveSettings(error);
    settingsSaved(ok, error);
}

void LifeCycle::saveViewFilterSettings() {
    if (!settingsRead() || !mayWrite()) return;
    std::string error;
    const bool ok = host_.saveViewFilterSettings(error);
    settingsSaved(ok, error);
}

void LifeCycle::saveDayNotes() {
    const std::string failed = host_.saveDayNotes();
    if (failed.empty()) return;
    // Said on the terminal too: at the end of a session no message box may be seen.
    std::fprintf(stderr, "%s\n", failed.c_str());
    message(failed);
}

void LifeCycle::rememberAlerts() {
    host_.finishAlertMemory();
    if (files_ != Files::AlertMemoryRead || !mayWrite()) return;
    std::string error;
    if (!host_.rememberAlerts(error)) host_.showProblem(error);
}

std::string LifeCycle::writeBackup() {
    return host_.writeBackup();
}

// ---------------------------------------------------------------------------------------
// The ways out

void LifeCycle::closeToTray() {
    saveViewFilterSettings();
    waitWhileScanBusy();
    saveSize();
    saveSettings();
    host_.hideWindow();
    // The backup follows the re-save (a copy of user.cds once it holds the table).
    host_.whenTableSaved([this] {
        if (tableOpen() && mayWrite()) message(host_.writeBackup());
    });
}

void LifeCycle::exitCommand() {
    endProgram(Farewell::Command);
}

void LifeCycle::endSession() {
    endProgram(Farewell::Session);
}

void LifeCycle::endProgram(Farewell how) {
    if (phase_ == Phase::Ended) return;
    // A second way out while one runs (a signal during the exit's question) goes quietly on.
    if (farewell_ != Farewell::Session) farewell_ = how;
    phase_ = Phase::Ending;
    // A replacement copy waits while a closing copy still holds this title.
    s_.beacons.claim(std::string(kClosingTitle), {});
    waitWhileScanBusy();
    timers_.start(Timer::Scan, 5000);
    host_.stopSync();
    s_.player.stop();
    s_.player.close();
    saveAtEnd(how == Farewell::Command);
    saveSettings();
    saveDayNotes();
    host_.closeMiniCalendar();
    host_.hideTray();
    terminate();
}

void LifeCycle::saveAtEnd(bool interactive) {
    if (!tableOpen() || !mayWrite()) return;
    std::string error;
    for (;;) {
        if (host_.saveSize(error)) {
            noteSave(true, {}, false);
            return;
        }
        // save_size also needs the template; the table itself may still reach user.cds.
        if (host_.saveDirect(error)) {
            noteSave(true, {}, false);
            return;
        }
        if (!interactive ||
            !s_.dialogs.question(error + "\n\n是否重试保存？\n选“否”则把日程存到救援文件后退出。"))
            break;
    }
    const std::string user = TableFiles(place_.dataFolder).user().string();
    fs::path rescue;
    const FileResult rescued =
        WriteRescueFile(host_.table(), place_.rescueFolder, s_.clock, rescue);
    if (rescued)
        message("日程没能保存到 " + user + "。\n现在的日程已存到救援文件：\n" + rescue.string() +
                "\n下次启动时 Quillet 会提出用它恢复。");
    else
        message("日程没能保存到 " + user + "，救援文件也无法写入：\n" + rescued.message +
                "\n自上次成功保存以来的修改将会丢失。");
}

void LifeCycle::quitTick() {
    timers_.stop(Timer::Quit);
    s_.beacons.claim(std::string(kClosingTitle), {});
    s_.player.stop();
    s_.player.close();
    host_.closeMiniCalendar();
    host_.hideTray();
    terminate();
}

void LifeCycle::terminate() {
    if (phase_ == Phase::Ended) return;
    phase_ = Phase::Ended;
    for (Timer t : {Timer::Scan, Timer::Banner, Timer::Resave, Timer::Second, Timer::Cleanup,
                    Timer::About, Timer::Startup, Timer::Quit, Timer::Memory})
        timers_.stop(t);
    finalWrites();
    if (copy_ == Copy::Regular) {
        s_.beacons.release(std::string(kEndForUpdateTitle));
        s_.beacons.release(std::string(kInstanceTitle));
    }
    s_.beacons.release(std::string(kReplacementTitle));
    s_.beacons.release(std::string(kClosingTitle));
    host_.quit();
}

void LifeCycle::finalWrites() {
    if (files_ == Files::Closed) return;
    host_.finishBackup();
    // Every end (the quit timer, the application's own end) writes the notes being typed.
    saveDayNotes();
    if (!tableOpen()) {
        files_ = Files::Closed;
        return;
    }
    std::string error;
    if (mayWrite() || copy_ == Copy::Replacement) host_.saveDirect(error);
    rememberAlerts();
    saveSettings();
    host_.closeTable();
    files_ = Files::Closed;
}

}  // namespace quillet::lifecycle
