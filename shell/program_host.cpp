#include "shell/program_host.h"

#include <QListWidget>
#include <exception>

#include "alerts/alert_system.h"
#include "alerts/missed_window.h"
#include "core/date_text.h"
#include "core/helpers.h"
#include "lifecycle/files.h"
#include "lifecycle/names.h"
#include "platform/memory_release.h"
#include "platform/window_effects.h"
#include "shell/alert_memory_writer.h"
#include "shell/backup_writer.h"
#include "shell/main_window.h"
#include "shell/options_page.h"
#include "shell/program_state.h"
#include "shell/store.h"
#include "shell/sync_control.h"
#include "shell/sync_section.h"
#include "shell/tray_controller.h"
#include "views/mini_calendar.h"
#include "views/search_window.h"

namespace quillet::shell {

using namespace quillet::lifecycle;
namespace fs = std::filesystem;

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

ShellHost::ShellHost(ProgramState& state, MainWindow& window) : s_(state), w_(window) {}

// ---------------------------------------------------------------------------------------
// Start-up

ProgramPlace ShellHost::resolveFolders() {
    s_.exeFolder = s_.exePath.parent_path();
    s_.exeName = ExecutableBaseName(s_.exePath.filename().string());
    const ProgramFolders folders = ResolveProgramFolders(s_.exeFolder);
    s_.folder = folders.dataFolder;
    s_.perUserFolder = folders.perUser;
    s_.rescueFolder = PerUserDataFolder();
    ProgramPlace place{s_.exeName,    s_.exePath, s_.exeFolder, s_.folder, s_.rescueFolder,
                       folders.error, {}};
    if (folders.movedNow) place.movedNotice = MovedFolderMessage(folders);
    return place;
}

std::string ShellHost::loadSystemSound() {
    w_.alerts_->setProgramFolder(s_.folder.string());
    if (w_.alerts_->sound().loadSystemSound()) return {};
    const std::string why = s_.services.player.lastError();
    return why.empty() ? "找不到声音文件: " + s_.file(kDefaultSound).string() : why;
}

void ShellHost::chooseDateDisplay() {
    ChooseDateSeparators();
    if (w_.hooks_.setLongDateDisplay) w_.hooks_.setLongDateDisplay(DateSep() != "-");
}

void ShellHost::resetAlertLists() {
    if (w_.hooks_.fireEditorDateChanges) w_.hooks_.fireEditorDateChanges();
    s_.pending = {};
    s_.snoozed = {};
    s_.reminded = {};
    s_.scanBusy = {};
    s_.pauseAll = {};
}

std::string ShellHost::loadLunarYears() {
    // The user's own list in the data folder, else the installation's.
    const LunarListLoad lunar = LoadLunarYearList(ShippedFile(
        s_.folder, s_.exeFolder, fs::path(std::string(kDownFolder)) / std::string(kLunarYearFile)));
    s_.lunarYears = lunar.list;
    return lunar.noticeAt(s_.clock.now());
}

std::string ShellHost::loadHolidays() {
    return LoadHolidaysInForce(s_, true);
}

OpenResult ShellHost::openTable(const ChooseNewerBackup& choose) {
    // What the windows' making freed goes back before the table comes in.
    ReleaseIdleMemory();
    return OpenScheduleAtStart(s_, choose);
}

ScheduleTable& ShellHost::table() {
    return s_.schedule;
}

std::string ShellHost::loadSettings() {
    return LoadSettings(s_);
}

void ShellHost::showSettings() {
    s_.settings.skipTime = ClampSkipTime(s_.settings.skipTime);
    const SettingsValues& v = s_.settings;
    w_.options_->load(v);
    w_.alerts_->setNotificationsOn(v.isNotify);
    if (v.page1 >= 0 && v.page1 < w_.upper_->count()) w_.upper_->setCurrentIndex(v.page1);
    if (v.page2 >= 0 && v.page2 < w_.lower_->count() && w_.lower_->isTabVisible(v.page2))
        w_.lower_->setCurrentIndex(v.page2);
    w_.scanTimer_.setInterval(s_.settings.skipTime * 1000);
    w_.options_->checkDefaultSound(s_.file(kDefaultSound).string(), s_.settings);
    // The pause-all switch is never saved: it starts off, and the tray item follows the box.
    w_.tray_->setPauseAllTicked(false);
    w_.syncSection_->load(v.sync);
    // The views' filter boxes: the settings values are theirs, the boxes show them.
    if (w_.hooks_.loadViewSettings) w_.hooks_.loadViewSettings();
}

void ShellHost::clearAutorun() {
    const std::string stored =
        RegistryReadValue(s_.services.keys, kAutorunRoot, kAutorunKey, kAutorunValue);
    if (!Trim(stored).empty())
        RegistryWriteValue(s_.services.keys, kAutorunRoot, kAutorunKey, kAutorunValue, "");
}

std::string ShellHost::restoreAlertMemory() {
    std::string error;
    RestoreAlertMemory(s_, error);
    return error;
}

std::string ShellHost::rollForward() {
    std::string error;
    if (RollForward(s_, s_.clock.now(), error)) return {};
    return error;
}

void ShellHost::prepareForToday() {
    w_.options_->checkDefaultSound(s_.file(kDefaultSound).string(), s_.settings);
    if (w_.hooks_.setDayAgendaDate) w_.hooks_.setDayAgendaDate(DateOf(s_.clock.now()));
    if (w_.hooks_.prepareEditorForToday) w_.hooks_.prepareEditorForToday(s_.clock.now());
}

bool ShellHost::showTray() {
    if (w_.tray_->show()) return true;
    // Nothing to sit in: the window stays reachable in the task bar and can end the program.
    w_.options_->showExitButton();
    w_.form1show();
    return false;
}

void ShellHost::hideTray() {
    w_.tray_->hide();
}

void ShellHost::startSync() {
    SyncHost host;
    host.table = &s_.schedule;
    host.store = [this] { return w_.saveSchedule(); };
    host.tableBusy = [this] { return static_cast<bool>(s_.scanBusy); };
    host.programFolder = s_.folder;
    host.lunar = &s_.lunarYears;
    host.clock = &s_.clock;
    w_.syncService_ =
        s_.makeSyncService ? s_.makeSyncService(std::move(host)) : MakeSyncService(std::move(host));
    SyncHooks hooks;
    hooks.message = [this](const std::string& text) { w_.message(text); };
    hooks.trayNote = [this](const std::string& note) { w_.tray_->setSyncNote(note); };
    hooks.askPassword = [this](const std::string& text) -> std::optional<std::string> {
        const LifeCycle& life = *w_.life_;
        if (life.farewell() == Farewell::Session || life.ended()) return std::nullopt;
        return s_.services.dialogs.password(text);
    };
    hooks.tableChanged = [this] {
        if (w_.editorEnv_->refreshViews) w_.editorEnv_->refreshViews(s_.clock.now());
        if (w_.hooks_.restartMiniCalendarRefresh) w_.hooks_.restartMiniCalendarRefresh(100);
    };
    w_.sync_ =
        std::make_unique<SyncControl>(*w_.syncService_, s_.services.secrets, std::move(hooks));
    w_.sync_->apply(s_.settings.sync);
    // A sync that is on runs soon after the start, then at each interval.
    w_.sync_->startRoundSoon(5000);
}

void ShellHost::stopSync() {
    if (w_.sync_) w_.sync_->timer().stop();
}

void ShellHost::placeMiniCalendar() {
    // Only the copy that holds the single-instance title shows it; every copy corrects the
    // remembered place for the screens it finds.
    if (w_.peers_.miniCalendar)
        w_.peers_.miniCalendar->placeWindow(false, w_.life_->copy() == Copy::Regular);
}

void ShellHost::closeMiniCalendar() {
    views::MiniCalendar* mini = w_.peers_.miniCalendar;
    if (mini && mini->isVisible()) mini->close();
}

void ShellHost::startupDone() {
    if (w_.peers_.search) w_.alerts_->window().setPicture(w_.peers_.search->picture());
}

int ShellHost::scanSeconds() const {
    return s_.settings.skipTime;
}

// ---------------------------------------------------------------------------------------
// The copies and the update

void ShellHost::markReplacement() {
    w_.setWindowTitle(Q(std::string(lifecycle::kReplacementTitle)));
    if (w_.peers_.miniCalendar)
        w_.peers_.miniCalendar->setWindowTitle(Q(std::string(lifecycle::kReplacementTitle)));
}

std::vector<std::string> ShellHost::editorLines() {
    std::vector<std::string> lines;
    if (w_.hooks_.editorTextLines)
        for (const QString& line : w_.hooks_.editorTextLines()) lines.push_back(line.toStdString());
    return lines;
}

void ShellHost::showVersion(const std::string& version) {
    w_.setWindowTitle(w_.windowTitle() + QStringLiteral("  版本:") + Q(version));
}

void ShellHost::instanceClaimed() {
    if (w_.peers_.miniCalendar)
        w_.peers_.miniCalendar->setWindowTitle(Q(std::string(kInstanceTitle)));
}

void ShellHost::instanceCloseRequested() {
    if (w_.peers_.miniCalendar) w_.peers_.miniCalendar->hide();
}

void ShellHost::showMainWindow() {
    w_.form1show();
}

void ShellHost::showUpdateDone() {
    w_.form1show();
    w_.upper_->setCurrentIndex(0);
    if (w_.hooks_.setEditorText) w_.hooks_.setEditorText(Q(std::string(kUpdateDoneText)));
    if (w_.peers_.miniCalendar) w_.peers_.miniCalendar->raise();
    w_.raise();
    w_.activateWindow();
}

// ---------------------------------------------------------------------------------------
// The periodic work

ScanOutcome ShellHost::scan(bool rememberAlerts) {
    // The dispatcher holds ScanBusy around the whole tick and does nothing while another tick
    // runs (a wait inside this one processes timer events) or while the reminder window is
    // handing its rows over; then come the action and raise steps.
    ScanOutcome outcome;
    w_.alerts_->dispatcher().scanTick([&] {
        try {
            std::string error;
            std::optional<std::string> timeBar;
            if (!ScanForDueRecords(s_, error, &timeBar, &outcome.wrote) && !error.empty()) {
                outcome.error = error;
                w_.clockLine_->setText(Q(error));
            }
            if (timeBar) w_.alerts_->window().setTimeBar(*timeBar);
            // The memory file is flushed on a worker thread: the tick does not wait for it.
            if (rememberAlerts)
                w_.alertMemory_->writeLater(s_.file(kAlertMemoryFile), AlertMemoryNow(s_));
        } catch (const std::exception& e) {
            w_.clockLine_->setText(QString::fromUtf8(e.what()));
        } catch (...) {
        }
        // The configured interval again, after a 5000 ms or 10000 ms postponement; the raise
        // step that follows may postpone once more.
        w_.scanTimer_.setInterval(ClampSkipTime(s_.settings.skipTime) * 1000);
    });
    return outcome;
}

void ShellHost::showMissedWhileAway() {
    if (s_.missedWhileAway.empty() || w_.missedWindow_) return;
    w_.missedWindow_ =
        std::make_unique<MissedWindow>([this](const std::string& key) { w_.openRecord(key); });
    w_.missedWindow_->setOccurrences(s_.missedWhileAway);
    s_.missedWhileAway.clear();
    w_.missedWindow_->show();
    w_.missedWindow_->raise();
}

bool ShellHost::scanBusy() const {
    return s_.scanBusy.set;
}

void ShellHost::everySecond() {
    // Snooze re-arm first, and the countdown's blinking "开始".
    if (w_.hooks_.secondTick) w_.hooks_.secondTick();
}

void ShellHost::showTime(const std::string& clockLine) {
    w_.clockLine_->setText(Q(clockLine));
    // The editor's "实时" blinks while ticked.
    if (w_.hooks_.editorSecondTick) w_.hooks_.editorSecondTick();
}

void ShellHost::showProblem(const std::string& text) {
    if (w_.clockLine_) w_.clockLine_->setText(Q(text));
}

// ---------------------------------------------------------------------------------------
// Saves

bool ShellHost::saveDirect(std::string& error) {
    return SaveDirect(s_, error);
}

bool ShellHost::saveSize(std::string& error) {
    return SaveSize(s_, error);
}

void ShellHost::saveSizeThen(std::function<void(bool ok, const std::string& error)> done) {
    SaveSizeThen(s_, std::move(done));
}

void ShellHost::whenTableSaved(std::function<void()> then) {
    WhenTableSaved(s_, std::move(then));
}

std::string ShellHost::writeBackup() {
    return w_.backups_->write(s_.schedule, s_.tableFiles(), s_.userFile);
}

void ShellHost::finishBackup() {
    w_.backups_->finish();
}

bool ShellHost::rememberAlerts(std::string& error) {
    return RememberAlerts(s_, error);
}

void ShellHost::finishAlertMemory() {
    w_.alertMemory_->finish();
}

void ShellHost::collectSettings() {
    SettingsValues& v = s_.settings;
    w_.options_->collect(v);
    v.page1 = w_.upper_->currentIndex();
    v.page2 = w_.lower_->currentIndex();
    v.sync = w_.syncSection_->settings();
}

bool ShellHost::saveSettings(std::string& error) {
    collectSettings();
    return SaveGeneralSettings(s_, error);
}

bool ShellHost::saveViewFilterSettings(std::string& error) {
    return SaveViewFilterSettings(s_, error);
}

std::string ShellHost::saveDayNotes() {
    return w_.hooks_.saveDayNotes ? w_.hooks_.saveDayNotes() : std::string();
}

void ShellHost::closeTable() {
    CloseSchedule(s_);
}

void ShellHost::setSaveWarning(const std::string& error) {
    w_.tray_->setSaveFailure(error);
}

void ShellHost::hideWindow() {
    if (w_.hooks_.restartMiniCalendarRefresh) w_.hooks_.restartMiniCalendarRefresh(100);
    if (w_.tray_->shown()) {
        if (w_.isVisible()) w_.lastPlace_ = w_.pos();
        w_.hide();
        if (!w_.peers_.reminder || !w_.peers_.reminder->isVisible()) w_.setTaskbarButton(false);
    } else if (!w_.isMinimized()) {
        w_.showMinimized();
    }
}

void ShellHost::quit() {
    emit w_.terminateRequested();
}

// ---------------------------------------------------------------------------------------
// Timers

QTimer* ShellHost::timer(Timer which) const {
    switch (which) {
        case Timer::Startup:
            return &w_.startupTimer_;
        case Timer::Scan:
            return &w_.scanTimer_;
        case Timer::Banner:
            return &w_.bannerTimer_;
        case Timer::Resave:
            return &w_.resaveTimer_;
        case Timer::Second:
            return &w_.secondTimer_;
        case Timer::Quit:
            return &w_.quitTimer_;
        case Timer::Cleanup:
            return &w_.cleanupTimer_;
        case Timer::About:
            return &w_.aboutTimer_;
        case Timer::Memory:
            return &w_.memoryTimer_;
    }
    return &w_.memoryTimer_;
}

void ShellHost::start(Timer which, int ms) {
    timer(which)->start(ms);
}

void ShellHost::stop(Timer which) {
    timer(which)->stop();
}

bool ShellHost::active(Timer which) const {
    return timer(which)->isActive();
}

}  // namespace quillet::shell
