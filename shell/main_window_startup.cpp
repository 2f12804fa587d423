// The start-up routine of the main window, the update hand-over and its clean-up, and the
// placement of the mini calendar: the steps that run once, one second after the start.
#include <exception>
#include <filesystem>

#include "alerts/alert_system.h"
#include "core/helpers.h"
#include "platform/memory_release.h"
#include "shell/about_window.h"
#include "shell/app_icon.h"
#include "shell/files.h"
#include "shell/main_window.h"
#include "shell/names.h"
#include "shell/options_page.h"
#include "shell/program_state.h"
#include "shell/store.h"
#include "shell/sync_section.h"
#include "shell/tray_controller.h"
#include "views/mini_calendar.h"
#include "views/search_window.h"

namespace fs = std::filesystem;

namespace quillet::shell {

namespace {
QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

void MainWindow::runStartup() {
    if (startupDone_) return;
    startupDone_ = true;
    startupTimer_.stop();
    // Nothing said on the way waits for an answer before the reminders run: the notices are
    // held and shown once the timers are going (or before the end, when this copy ends).
    startupNotices_.begin();
    struct ShowHeldAtEnd {
        MainWindow* window;
        ~ShowHeldAtEnd() {
            if (window->startupNotices_.holding())
                window->showStartupNotices(!window->scanTimer_.isActive());
        }
    } showHeldAtEnd{this};
    try {
        // Program folder: the executable's, or the per-user folder for a read-only install.
        s_.exeFolder = s_.exePath.parent_path();
        s_.exeName = ExecutableBaseName(s_.exePath.filename().string());
        const ProgramFolders folders = ResolveProgramFolders(s_.exeFolder);
        s_.folder = folders.dataFolder;
        s_.perUserFolder = folders.perUser;
        s_.rescueFolder = PerUserDataFolder();
        if (!folders.error.empty()) {
            showEndingMessage(Q(folders.error));
            return;
        }
        if (folders.movedNow) message(Q(MovedFolderMessage(folders)));

        // The default sound is part of the installation. Without it alerts still come, only
        // silently, so a missing file is reported and start-up goes on.
        alerts_->setProgramFolder(s_.folder.string());
        if (!alerts_->sound().loadSystemSound()) {
            const std::string why = s_.services.player.lastError();
            message(Q(why.empty() ? "找不到声音文件: " + s_.file(kDefaultSound).string() : why));
        }

        ChooseDateSeparators();
        if (hooks_.setLongDateDisplay) hooks_.setLongDateDisplay(DateSep() != "-");

        const bool replacement = s_.exeName == "newvq";
        const bool installed = s_.exeName == "vq";
        // The replacement copy runs no reminders and ends soon: its messages wait as before.
        if (replacement) showStartupNotices(true);
        if (replacement && !handOverReplacement()) return;
        if (installed) finishPreviousUpdate();

        if (hooks_.fireEditorDateChanges) hooks_.fireEditorDateChanges();
        s_.pending = {};
        s_.snoozed = {};
        s_.reminded = {};
        s_.scanBusy = {};
        s_.pauseAll = {};

        if (installed && !testSingleInstance()) return;
        regularCopy_ = installed;
        // The regular copy owns the files; the replacement copy writes the table it rolled
        // (as the new copy has read the same one) but leaves settings and autorun alone.
        writesAllowed_ = regularCopy_;

        // The user's own list in the data folder, else the installation's.
        const LunarListLoad lunar = LoadLunarYearList(
            ShippedFile(s_.folder, s_.exeFolder,
                        fs::path(std::string(kDownFolder)) / std::string(kLunarYearFile)));
        s_.lunarYears = lunar.list;
        const std::string lunarNotice = lunar.noticeAt(s_.clock.now());
        if (!lunarNotice.empty()) message(Q(lunarNotice));

        // What the windows' making freed goes back before the table comes in.
        ReleaseIdleMemory();
        const OpenResult opened = OpenScheduleAtStart(
            s_, [this](const NewerBackupFound& found) { return chooseNewerBackup(found); });
        if (opened.outcome == OpenOutcome::NoFiles) {
            showEndingMessage(
                QStringLiteral("找不到日程文件 user.cds 和 user_bak.cds，"
                               "Quillet 无法启动，即将退出。\n请重新安装或从备份中"
                               "放回这两个文件之一。"));
            return;
        }
        if (!opened.ok()) {
            showEndingMessage(Q(opened.message));
            return;
        }
        tableOpen_ = true;
        reportOpened(opened);
        if (writesAllowed_) offerRescueFiles();

        if (const std::string unread = LoadSettings(s_); !unread.empty()) {
            // Said once: the saves fail with the same words while it lasts.
            message(Q(unread));
            settingsError_ = unread;
        }
        settingsLoaded_ = true;
        loadSettingsIntoControls();

        if (regularCopy_) clearAutorunAtStart();

        std::string error;
        if (regularCopy_) {
            // The snoozes and the last scan of the previous run, before the start-up roll.
            RestoreAlertMemory(s_, error);
            alertMemoryRead_ = true;
            if (!error.empty()) message(Q(error));
            error.clear();
            // Written again at once: the snoozes that passed are queued now, and a program
            // stopped before its first scan must not bring them back a second time.
            rememberAlerts();
        }
        if (!RollForward(s_, s_.clock.now(), error) && !error.empty()) message(Q(error));

        checkDefaultSound();
        if (hooks_.setDayAgendaDate) hooks_.setDayAgendaDate(DateOf(s_.clock.now()));
        if (hooks_.prepareEditorForToday) hooks_.prepareEditorForToday(s_.clock.now());
        addTrayIcon();

        if (regularCopy_) startPeriodicTimers();
        // Only the copy that owns the files syncs them.
        if (regularCopy_) startSync();
        placeMiniCalendar(false);

        if (peers_.search) alerts_->window().setPicture(peers_.search->picture());
        // The reminders run: what start-up found is said now, and nothing waits for it.
        showStartupNotices(!regularCopy_);
        releaseMemorySoon();
    } catch (const std::exception& e) {
        message(QString::fromUtf8(e.what()));
    }
}

void MainWindow::showEndingMessage(const QString& text) {
    // Start-up cannot go on: say why, then end without writing anything, so that neither the
    // table nor the settings are overwritten by a copy that never read them.
    sayBeforeEnd(text);
    tableOpen_ = false;
    writesAllowed_ = false;
    startQuitTimer(300);
}

bool MainWindow::chooseNewerBackup(const NewerBackupFound& found) {
    return s_.services.dialogs.question(
        "备份文件 " + found.backup.string() + "（" + found.backupTime + " 保存）比日程文件 " +
        found.user.string() + "（" + found.userTime +
        " 保存）新，而且记录不同：上次保存日程文件可能没有完成。\n\n是否用较新的备份文件恢复日程？"
        "\n选“是”：使用备份文件，原来的日程文件保留为 " +
        found.userAside.string() + "\n选“否”：使用日程文件，备份文件另存为 " +
        found.backupAside.string());
}

void MainWindow::reportOpened(const OpenResult& opened) {
    if (opened.outcome == OpenOutcome::Salvaged) {
        // No file read whole: what could be read is the table now, and the user must know
        // how much of it is gone and where the damaged files are.
        message(Q("日程文件已损坏，也没有可用的备份。\n" + opened.message));
        return;
    }
    if (opened.outcome != OpenOutcome::Repaired) return;
    // The user gets back what the backup held: deleted records return, recent ones are gone.
    message(Q("日程文件 " + s_.tableFiles().user().string() + " 已损坏，无法读取。\n已用 " +
              opened.backupTime + " 保存的备份文件 " + std::string(kBackupFile) +
              " 恢复了日程：那以后的修改不在其中。\n损坏的文件保留为：\n" +
              opened.keptAside.string() + "\n\n" + opened.message));
}

void MainWindow::offerRescueFiles() {
    std::vector<fs::path> rescues = FindRescueFiles(s_.rescueFolder);
    bool restored = false;
    // The newest first: it holds the latest table.
    for (auto it = rescues.rbegin(); it != rescues.rend(); ++it) {
        const fs::path& rescue = *it;
        std::vector<ScheduleRecord> records;
        if (LoadTableFile(rescue, records) && records == s_.schedule.records()) {
            // The table reached user.cds after all: nothing to offer.
            DeleteFileIfThere(rescue);
            continue;
        }
        fs::path kept;
        if (!restored &&
            s_.services.dialogs.question(
                "上次退出时日程没能保存到 " + s_.tableFiles().user().string() +
                "，当时的日程存在救援文件：\n" + rescue.string() + "（" + ModifiedTimeText(rescue) +
                "）\n\n是否用它恢复日程？\n选“是”：恢复，现在的日程文件改名保留。\n"
                "选“否”：不恢复，救援文件改名保留，以后不再提示。")) {
            fs::path aside;
            const FileResult r =
                RestoreRescueFile(s_.schedule, s_.tableFiles(), rescue, s_.clock, aside);
            if (r) {
                restored = true;
                message(Q("已用救援文件恢复日程。" +
                          (aside.empty() ? std::string()
                                         : "\n原来的日程文件保留为：\n" + aside.string())));
                continue;
            }
            message(Q("无法用救援文件恢复日程：" + r.message));
        }
        if (KeepRescueFile(rescue, kept) && !restored)
            message(Q("救援文件保留为：\n" + kept.string()));
    }
}

bool MainWindow::testSingleInstance() {
    if (s_.services.beacons.exists(std::string(kInstanceTitle))) {
        sayBeforeEnd(Q(kSecondCopyMessage));
        s_.services.beacons.postClose(std::string(kShowMainWindowTitle));
        // This copy only announces itself and ends; it reads and writes nothing of the
        // running copy's (the autorun entry and vq.ini stay as the running copy keeps them).
        startQuitTimer(500);
        return false;
    }
    const bool claimed = s_.services.beacons.claim(std::string(kInstanceTitle), [this] {
        if (peers_.miniCalendar) peers_.miniCalendar->hide();
    });
    if (!claimed) {
        // Another copy took the title in the meantime.
        sayBeforeEnd(Q(kSecondCopyMessage));
        s_.services.beacons.postClose(std::string(kShowMainWindowTitle));
        startQuitTimer(500);
        return false;
    }
    holdsInstanceTitle_ = true;
    if (peers_.miniCalendar) peers_.miniCalendar->setWindowTitle(Q(kInstanceTitle));
    // An update asks this copy to end before it replaces the program.
    s_.services.beacons.claim(std::string(kEndForUpdateTitle), [this] { exitCommand(); });
    s_.services.beacons.claim(std::string(kShowMainWindowTitle), [this] { form1show(); });
    return true;
}

void MainWindow::loadSettingsIntoControls() {
    s_.settings.skipTime = ClampSkipTime(s_.settings.skipTime);
    const SettingsValues& v = s_.settings;
    options_->load(v);
    alerts_->setNotificationsOn(v.isNotify);
    if (v.page1 >= 0 && v.page1 < upper_->count()) upper_->setCurrentIndex(v.page1);
    if (v.page2 >= 0 && v.page2 < lower_->count() && lower_->isTabVisible(v.page2))
        lower_->setCurrentIndex(v.page2);
    scanTimer_.setInterval(s_.settings.skipTime * 1000);
    checkDefaultSound();
    // The pause-all switch is never saved: it starts off, and the tray item follows the box.
    tray_->setPauseAllTicked(false);
    syncSection_->load(v.sync);
    // The views' filter boxes: the settings values are theirs, the boxes show them.
    if (hooks_.loadViewSettings) hooks_.loadViewSettings();
}

void MainWindow::checkDefaultSound() {
    options_->checkDefaultSound(s_.file(kDefaultSound).string(), s_.settings);
}

void MainWindow::clearAutorunAtStart() {
    const std::string stored =
        RegistryReadValue(s_.services.keys, kAutorunRoot, kAutorunKey, kAutorunValue);
    if (!Trim(stored).empty())
        RegistryWriteValue(s_.services.keys, kAutorunRoot, kAutorunKey, kAutorunValue, "");
}

void MainWindow::addTrayIcon() {
    if (tray_->show()) return;
    // Nothing to sit in: the window stays reachable in the task bar and can end the program.
    options_->showExitButton();
    form1show();
    message(
        QStringLiteral("桌面没有提供系统托盘，Quillet 无法显示托盘图标。\n"
                       "主窗口将保留在任务栏中：关闭或最小化窗口只会把它最小化；"
                       "退出请用「选 项」页上的「退出Quillet」按钮。"));
}

void MainWindow::startPeriodicTimers() {
    aboutTimer_.start(100);
    scanTimer_.start(ClampSkipTime(s_.settings.skipTime) * 1000);
    bannerTimer_.start(1000);
    resaveTimer_.start(3600000);
    secondTimer_.start(1000);
}

void MainWindow::placeMiniCalendar(bool toggled) {
    // Only the copy that holds the single-instance title shows it; every copy corrects the
    // remembered place for the screens it finds.
    if (peers_.miniCalendar) peers_.miniCalendar->placeWindow(toggled, holdsInstanceTitle_);
}

// ---------------------------------------------------------------------------------------
// Update hand-over (in the copy named newvq) and the clean-up (in the new vq)

bool MainWindow::handOverReplacement() {
    setWindowTitle(Q(kReplacementTitle));
    if (peers_.miniCalendar) peers_.miniCalendar->setWindowTitle(Q(kReplacementTitle));
    s_.services.beacons.claim(std::string(kReplacementTitle), {});

    const fs::path marker = s_.exeFolder / fs::path(std::string(kReplacementMarker));
    std::vector<std::string> lines;
    if (hooks_.editorTextLines)
        for (const QString& line : hooks_.editorTextLines()) lines.push_back(line.toStdString());
    WriteTextLines(marker, lines);
    s_.services.pumpDelay(100);
    if (!FileExists(marker)) WriteTextLines(marker, lines);

    // The running copy must end first, as it would for an installer: on this system its
    // program file can be deleted while it runs, and it would run on, old, beside the new one.
    // It is asked to end (it writes its table and settings as at any exit); one that cannot be
    // asked, or that does not end in time, keeps the update from going ahead.
    const bool oldCopyRuns = s_.services.beacons.exists(std::string(kInstanceTitle));
    const bool asked =
        oldCopyRuns && s_.services.beacons.postClose(std::string(kEndForUpdateTitle));
    bool clear = false;
    for (int round = 0; round < 101 && (asked || !oldCopyRuns); ++round) {
        s_.services.pumpDelay(400);
        if (!s_.services.beacons.exists(std::string(kClosingTitle)) &&
            !s_.services.beacons.exists(std::string(kInstanceTitle))) {
            clear = true;
            break;
        }
    }
    DeleteFileIfThere(marker);
    if (FileExists(marker)) DeleteFileIfThere(marker);
    if (!clear) {
        // Nothing replaced, and this copy reads and writes nothing of the running one's.
        showEndingMessage(Q(kStillRunningMessage));
        return false;
    }
    s_.services.pumpDelay(1000);

    const fs::path installed = s_.exeFolder / fs::path(ExecutableFileName("vq"));
    // Copy from this very executable: its name matched "newvq" without regard to case or an
    // executable suffix, so the file may be spelt otherwise than the plain name. Without it
    // there, the installed vq must not be deleted.
    const fs::path fresh = s_.exePath;
    if (FileExists(fresh) && DeleteFileIfThere(installed)) {
        std::error_code ec;
        // copy_file keeps the permission bits, so the new vq stays executable.
        fs::copy_file(fresh, installed, fs::copy_options::overwrite_existing, ec);
        if (!ec) {
            const LaunchResult started = s_.services.launcher.startProgram(installed.string());
            if (!started) message(Q(started.error));
        } else {
            message(Q(kManualReplaceMessage));
        }
        startQuitTimer(4000);
        s_.services.pumpDelay(3500);
    } else {
        message(Q(kManualReplaceMessage));
        startQuitTimer(300);
    }
    return true;
}

void MainWindow::finishPreviousUpdate() {
    if (const auto version = PromoteAndReadVersion(s_.folder / fs::path(std::string(kDownFolder))))
        setWindowTitle(windowTitle() + QStringLiteral("  版本:") + Q(*version));
    if (FileExists(s_.exeFolder / fs::path(ExecutableFileName("newvq")))) {
        s_.services.beacons.postClose(std::string(kProgressTitle));
        cleanupTimer_.start(1000);
    }
}

void MainWindow::cleanupTick() {
    cleanupTimer_.stop();
    const fs::path marker = s_.exeFolder / fs::path(std::string(kReplacementMarker));
    if (FileExists(marker)) DeleteFileIfThere(marker);
    const fs::path fresh = s_.exeFolder / fs::path(ExecutableFileName("newvq"));
    for (int wait : {3000, 3000, 5000}) {
        if (FileExists(fresh) && !DeleteFileIfThere(fresh)) {
            s_.services.pumpDelay(wait);
            DeleteFileIfThere(fresh);
        }
    }
    if (FileExists(fresh)) return;
    form1show();
    upper_->setCurrentIndex(0);
    if (hooks_.setEditorText) hooks_.setEditorText(Q(kUpdateDoneText));
    if (peers_.miniCalendar) peers_.miniCalendar->raise();
    raise();
    activateWindow();
}

}  // namespace quillet::shell
