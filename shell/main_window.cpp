#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "alerts/alert_system.h"
#include "alerts/missed_window.h"
#include "alerts/sound_dialog.h"
#include "commands/editor_commands.h"
#include "core/helpers.h"
#include "editor/pause_all.h"
#include "platform/memory_release.h"
#include "platform/window_effects.h"
#include "shell/about_window.h"
#include "shell/alert_memory_writer.h"
#include "shell/app_icon.h"
#include "shell/background_write.h"
#include "shell/backup_writer.h"
#include "shell/files.h"
#include "shell/names.h"
#include "shell/options_page.h"
#include "shell/pages.h"
#include "shell/program_state.h"
#include "shell/store.h"
#include "shell/sync_control.h"
#include "shell/sync_section.h"
#include "shell/tray_controller.h"
#include "views/mini_calendar.h"
#include "views/search_window.h"

namespace quillet::shell {

namespace fs = std::filesystem;

namespace {

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
std::string S(const QString& text) {
    return text.toStdString();
}

// The banner strip: a picture label that reports clicks.
class BannerLabel : public QLabel {
  public:
    explicit BannerLabel(std::function<void()> onClick, QWidget* parent)
        : QLabel(parent), onClick_(std::move(onClick)) {}

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick_) onClick_();
    }

  private:
    std::function<void()> onClick_;
};

}  // namespace

MainWindow::MainWindow(ProgramState& state, QWidget* parent) : QWidget(parent), s_(state) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Q(MainWindowTitle()));
    // No maximise button: maximising is ignored anyway.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    rotation_ = std::make_unique<BannerRotation>(s_.settings.bannerUrl);
    alertMemory_ = std::make_unique<AlertMemoryWriter>([this](const std::string& error) {
        if (clockLine_) clockLine_->setText(Q(error));
    });
    backups_ =
        std::make_unique<BackupWriter>([this](const std::string& error) { message(Q(error)); });
    // A scan tick's large save, finished on a worker: its failure is told as a tick's is.
    s_.tableSave = std::make_shared<BackgroundWrite>(
        [this](const std::string& error) { noteSave(false, error, true); });
    // The editor's environment first: the editor and list pages are built on it.
    editorEnv_ = MakeEditorEnvironment(s_, *this);
    // The alerts next: the countdown page is theirs, and the reminder window comes with them.
    alerts_ = MakeAlertSystem(s_, *this);
    TrayController::Actions trayActions;
    trayActions.showDeskCalendar = [this] { showDeskCalendar(); };
    trayActions.pauseAll = [this] { trayPauseAllChosen(); };
    trayActions.exit = [this] { exitCommand(); };
    trayActions.open = [this] { form1show(); };
    tray_ = std::make_unique<TrayController>(s_.services.tray, std::move(trayActions));
    buildWindow();
    pauseAll_ = new editor::PauseAllControl(s_.pauseAll, s_.services.dialogs, this);
    connect(pauseAll_, &editor::PauseAllControl::stateChanged, this, [this](bool on) {
        options_->setPauseAllTicked(on);
        tray_->setPauseAllTicked(on);
    });
    wireTimers();
    // The start-up routine runs one second after the message loop starts.
    startupTimer_.start();
}

MainWindow::~MainWindow() {
    finalWrites();
    if (s_.tableSave) s_.tableSave->finish();
    s_.tableSave.reset();
    // The pages go before the editor environment they were built on.
    delete upper_;
    delete lower_;
}

void MainWindow::setPeers(const PeerWindows& peers) {
    peers_ = peers;
    if (peers_.about) {
        peers_.about->onBringMainWindow = [this] { form1show(); };
        peers_.about->onAutorunClicked = [this](bool on) {
            options_->setAutorunTicked(on);
            setAutorun(on);
        };
    }
}

// ---------------------------------------------------------------------------------------
// The window

void MainWindow::buildWindow() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(3);

    banner_ = new BannerLabel([this] { clickBanner(); }, this);
    banner_->setObjectName(QStringLiteral("banner"));
    banner_->setFixedSize(669, 36);
    banner_->setCursor(Qt::PointingHandCursor);
    banner_->setScaledContents(true);
    banner_->setStyleSheet(QStringLiteral("background: rgb(216, 228, 255);"));
    layout->addWidget(banner_, 0, Qt::AlignHCenter);

    upper_ = new QTabWidget(this);
    upper_->setObjectName(QStringLiteral("PageControl1"));
    upper_->setAccessibleName(QStringLiteral("日程编辑"));
    // The three upper pages. The editor and countdown pages are made in shell/pages.cpp.
    upper_->addTab(MakeEditorPage(s_, *this), QStringLiteral("提醒内容"));
    upper_->addTab(MakeCountdownPage(s_, *this), QStringLiteral("倒计时"));
    upper_->addTab(buildOptionsPage(), QStringLiteral("选 项"));
    // The calendar sync's settings have a page of their own beside the options: on the options
    // page they would make the window taller than a 768-pixel screen.
    upper_->addTab(buildSyncPage(), QStringLiteral("日历同步"));
    // At least the editor page's own height, so none of its rows overlap in this font.
    const int upperHeight = std::max(250, upper_->minimumSizeHint().height());
    upper_->setFixedHeight(upperHeight);
    layout->addWidget(upper_);

    lower_ = new QTabWidget(this);
    lower_->setObjectName(QStringLiteral("PageControl2"));
    lower_->setAccessibleName(QStringLiteral("日程查看"));
    lower_->addTab(MakeListPage(s_, *this), QStringLiteral("Quillet列表"));
    // The hidden page keeps the list of reminded alerts: every alert the reminder window has
    // handed over since the start, re-filled at each of its closes.
    auto* hidden = new QWidget;
    hidden->setObjectName(QStringLiteral("hiddenPage"));
    {
        auto* box = new QVBoxLayout(hidden);
        auto* remindedLabel = new QLabel(QStringLiteral("已提醒:"), hidden);
        box->addWidget(remindedLabel);
        remindedList_ = new QListWidget(hidden);
        remindedLabel->setBuddy(remindedList_);
        remindedList_->setAccessibleName(QStringLiteral("已提醒的日程"));
        remindedList_->setObjectName(QStringLiteral("remindedList"));
        box->addWidget(remindedList_, 1);
    }
    lower_->addTab(hidden, QString());
    lower_->setTabVisible(1, false);
    lower_->addTab(MakeDayAgendaPage(s_, *this), QStringLiteral("单日[日程查询]"));
    lower_->addTab(MakeMonthPage(s_, *this), QStringLiteral("单月[日程查询]"));
    layout->addWidget(lower_, 1);
    connect(lower_, &QTabWidget::currentChanged, this, [this](int index) {
        // The list page and the single-day page bring the mini calendar's today view back.
        if ((index == 0 || index == 2) && hooks_.restartMiniCalendarRefresh)
            hooks_.restartMiniCalendarRefresh(100);
    });

    auto* bar = new QHBoxLayout;
    // Room after the clock line's last character, which would otherwise touch the frame.
    bar->setContentsMargins(0, 0, 10, 0);
    bar->addStretch(1);
    clockLine_ = new QLabel(this);
    clockLine_->setObjectName(QStringLiteral("clockLine"));
    bar->addWidget(clockLine_);
    layout->addLayout(bar);

    setFixedSize(685, 640 + upperHeight - 250);
}

QWidget* MainWindow::buildOptionsPage() {
    OptionsPage::Actions on;
    on.notificationsToggled = [this](bool on) { alerts_->setNotificationsOn(on); };
    on.browseSound = [this] {
        if (const auto chosen = alerts_->chooseSoundFile(s_.folder.string()))
            options_->setDefaultSound(*chosen);
    };
    on.scanSecondsChanged = [this](int seconds) {
        s_.settings.skipTime = seconds;
        scanTimer_.setInterval(seconds * 1000);
    };
    on.pauseAllClicked = [this](bool on) { setPauseAll(on); };
    on.autorunClicked = [this](bool on) { setAutorun(on); };
    on.lunarClicked = [this] {
        if (hooks_.lunarCaptionsChanged) hooks_.lunarCaptionsChanged();
    };
    on.alwaysMiniClicked = [this](bool on) {
        s_.settings.alwaysShowCalendar = on;
        placeMiniCalendar(true);
    };
    on.openPage = [this](const std::string& address) { openWebPage(address); };
    on.checkUpdate = [this] { checkForUpdate(); };
    on.about = [this] { showAboutBox(); };
    on.exit = [this] { exitCommand(); };
    options_ = new OptionsPage(s_.settings, std::move(on));
    return options_;
}

QWidget* MainWindow::buildSyncPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("syncPage"));
    auto* layout = new QVBoxLayout(page);
    syncSection_ = new SyncSection(page);
    layout->addWidget(syncSection_);
    auto* about = new QLabel(
        QStringLiteral("与 CalDAV 日历服务器双向同步日程。只接受 https 地址(本机上的服务器除外)；"
                       "密码只存入桌面的密钥存储，不写入任何文件。"),
        page);
    about->setWordWrap(true);
    about->setStyleSheet(QStringLiteral("color: gray;"));
    layout->addWidget(about);
    layout->addStretch(1);
    wireSyncSection();
    return page;
}

void MainWindow::wireSyncSection() {
    SyncSection* section = syncSection_;
    section->onRefused = [this](const std::string& why) { message(Q(why)); };
    section->onChanged = [this, section] {
        s_.settings.sync = section->settings();
        if (sync_) sync_->apply(s_.settings.sync);
        saveGeneralSettings();
    };
    section->onPassword = [this](const std::string& password) {
        if (sync_) sync_->setPassword(password);
    };
    section->onFindCalendars = [this, section] {
        if (sync_)
            sync_->discover(
                [section](std::vector<CalendarChoice> found) { section->setCalendars(found); });
    };
    section->onSyncNow = [this] {
        if (sync_) sync_->syncNow();
    };
}

void MainWindow::startSync() {
    SyncHost host;
    host.table = &s_.schedule;
    host.store = [this] { return saveSchedule(); };
    host.tableBusy = [this] { return static_cast<bool>(s_.scanBusy); };
    host.programFolder = s_.folder;
    host.lunar = &s_.lunarYears;
    host.clock = &s_.clock;
    syncService_ =
        s_.makeSyncService ? s_.makeSyncService(std::move(host)) : MakeSyncService(std::move(host));
    SyncHooks hooks;
    hooks.message = [this](const std::string& text) { message(Q(text)); };
    hooks.trayNote = [this](const std::string& note) { tray_->setSyncNote(note); };
    hooks.askPassword = [this](const std::string& text) -> std::optional<std::string> {
        if (quiet_ || ended_) return std::nullopt;
        return s_.services.dialogs.password(text);
    };
    hooks.tableChanged = [this] {
        if (editorEnv_->refreshViews) editorEnv_->refreshViews(s_.clock.now());
        if (hooks_.restartMiniCalendarRefresh) hooks_.restartMiniCalendarRefresh(100);
    };
    sync_ = std::make_unique<SyncControl>(*syncService_, s_.services.secrets, std::move(hooks));
    sync_->apply(s_.settings.sync);
    // A sync that is on runs soon after the start, then at each interval.
    sync_->startRoundSoon(5000);
}

void MainWindow::replacePage(QTabWidget* notebook, int index, QWidget* page) {
    const QString caption = notebook->tabText(index);
    const bool visible = notebook->isTabVisible(index);
    QWidget* old = notebook->widget(index);
    notebook->removeTab(index);
    notebook->insertTab(index, page, caption);
    notebook->setTabVisible(index, visible);
    delete old;
}

QMenu* MainWindow::trayMenu() {
    return tray_->menu();
}

bool MainWindow::trayShown() const {
    return tray_->shown();
}

void MainWindow::wireTimers() {
    startupTimer_.setObjectName(QStringLiteral("startupTimer"));
    startupTimer_.setSingleShot(true);
    startupTimer_.setInterval(1000);
    connect(&startupTimer_, &QTimer::timeout, this, [this] { runStartup(); });

    scanTimer_.setObjectName(QStringLiteral("scanTimer"));
    scanTimer_.setInterval(10000);
    connect(&scanTimer_, &QTimer::timeout, this, [this] { scanTick(); });

    bannerTimer_.setObjectName(QStringLiteral("bannerTimer"));
    bannerTimer_.setInterval(1000);
    connect(&bannerTimer_, &QTimer::timeout, this, [this] { bannerTick(); });

    resaveTimer_.setObjectName(QStringLiteral("resaveTimer"));
    resaveTimer_.setInterval(3600000);
    connect(&resaveTimer_, &QTimer::timeout, this, [this] {
        waitWhileScanBusy();
        saveSize();
    });

    secondTimer_.setObjectName(QStringLiteral("secondTimer"));
    secondTimer_.setInterval(1000);
    connect(&secondTimer_, &QTimer::timeout, this, [this] { secondTick(); });

    quitTimer_.setObjectName(QStringLiteral("quitTimer"));
    quitTimer_.setSingleShot(true);
    quitTimer_.setInterval(300);
    connect(&quitTimer_, &QTimer::timeout, this, [this] { quitTick(); });

    cleanupTimer_.setObjectName(QStringLiteral("cleanupTimer"));
    cleanupTimer_.setSingleShot(true);
    cleanupTimer_.setInterval(1000);
    connect(&cleanupTimer_, &QTimer::timeout, this, [this] { cleanupTick(); });

    aboutTimer_.setObjectName(QStringLiteral("aboutTimer"));
    aboutTimer_.setSingleShot(true);
    aboutTimer_.setInterval(100);
    connect(&aboutTimer_, &QTimer::timeout, this, [this] { aboutTimerTick(); });

    memoryTimer_.setObjectName(QStringLiteral("memoryTimer"));
    memoryTimer_.setSingleShot(true);
    memoryTimer_.setInterval(2000);
    connect(&memoryTimer_, &QTimer::timeout, this, [] { ReleaseIdleMemory(); });
}

void MainWindow::releaseMemorySoon() {
    if (!ended_ && !memoryTimer_.isActive()) memoryTimer_.start();
}

// ---------------------------------------------------------------------------------------
// Showing, hiding and closing

void MainWindow::setTaskbarButton(bool shown) {
    // The main window's own task-bar button: a tool window has none.
    SetToolWindow(*this, !shown);
}

void MainWindow::form1show() {
    // Back at the place the user last had the window. A window that names no place of its
    // own is placed anew by the window manager at every showing (often the top-left corner),
    // since a move by the user through the window manager does not count as one.
    if (!isVisible() && lastPlace_) move(*lastPlace_);
    setTaskbarButton(true);
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    event->ignore();
    closeToTray();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || ended_) return;
    if (windowState() & Qt::WindowMaximized) {
        // Maximise does nothing.
        QTimer::singleShot(0, this, [this] { showNormal(); });
    } else if ((windowState() & Qt::WindowMinimized) && tray_->shown()) {
        // Minimise closes the window like its close box.
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            closeToTray();
        });
    } else if (windowState() & Qt::WindowMinimized) {
        // No tray to come back from: the window stays in the task bar, the files are written.
        QTimer::singleShot(0, this, [this] { closeToTray(); });
    }
}

void MainWindow::closeToTray() {
    saveViewFilterSettings();
    if (hooks_.restartMiniCalendarRefresh) hooks_.restartMiniCalendarRefresh(100);
    waitWhileScanBusy();
    saveSize();
    saveGeneralSettings();
    if (tray_->shown()) {
        if (isVisible()) lastPlace_ = pos();
        hide();
        if (!peers_.reminder || !peers_.reminder->isVisible()) setTaskbarButton(false);
    } else if (!isMinimized()) {
        showMinimized();
    }
    // The backup follows the re-save (a copy of user.cds once it holds the table).
    WhenTableSaved(s_, [this] {
        if (tableOpen_ && writesAllowed_) message(Q(writeBackup()));
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (hooks_.stopSound) hooks_.stopSound();
    if (startupDone_) QTimer::singleShot(0, this, [this] { checkInstallation(); });
    releaseMemorySoon();
    if (hooks_.fireEditorDateChanges) hooks_.fireEditorDateChanges();
}

bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && hooks_.fireViewDateChanges)
        hooks_.fireViewDateChanges();
    return QWidget::event(event);
}

void MainWindow::checkInstallation() {
    const auto list = s_.downFile(kBannerListFile);
    bool complete = FileExists(list);
    if (complete) {
        const auto entries = ReadBannerListFile(list.string());
        complete = false;
        const std::filesystem::path folder = s_.folder / std::string(kDownFolder);
        for (const auto& e : entries)
            if (BannerPictureFile(folder, e.picture)) complete = true;
    }
    if (!complete) message(Q(kMissingFilesMessage));
}

// ---------------------------------------------------------------------------------------
// Ending

void MainWindow::exitCommand() {
    endProgram(true);
}

void MainWindow::endSession() {
    endProgram(false);
}

void MainWindow::endProgram(bool interactive) {
    if (ended_) return;
    if (!interactive) quiet_ = true;
    // A replacement copy waits while a closing copy still holds this title.
    s_.services.beacons.claim(kQuittingTitle, {});
    waitWhileScanBusy();
    scanTimer_.start(5000);
    if (sync_) sync_->timer().stop();
    s_.services.player.stop();
    s_.services.player.close();
    saveAtEnd(interactive);
    saveGeneralSettings();
    saveDayNotes();
    if (peers_.miniCalendar && peers_.miniCalendar->isVisible()) peers_.miniCalendar->close();
    tray_->hide();
    terminate();
}

void MainWindow::saveAtEnd(bool interactive) {
    if (!tableOpen_ || !writesAllowed_) return;
    std::string error;
    for (;;) {
        if (SaveSize(s_, error)) {
            noteSave(true, {}, false);
            return;
        }
        // save_size also needs the template; the table itself may still reach user.cds.
        if (SaveDirect(s_, error)) {
            noteSave(true, {}, false);
            return;
        }
        if (!interactive || !s_.services.dialogs.question(
                                error + "\n\n是否重试保存？\n选“否”则把日程存到救援文件后退出。"))
            break;
    }
    fs::path rescue;
    const FileResult rescued = WriteRescueFile(s_.schedule, s_.rescueFolder, s_.clock, rescue);
    if (rescued)
        message(Q("日程没能保存到 " + s_.tableFiles().user().string() +
                  "。\n现在的日程已存到救援文件：\n" + rescue.string() +
                  "\n下次启动时 Quillet 会提出用它恢复。"));
    else
        message(Q("日程没能保存到 " + s_.tableFiles().user().string() + "，救援文件也无法写入：\n" +
                  rescued.message + "\n自上次成功保存以来的修改将会丢失。"));
}

void MainWindow::noteSave(bool ok, const std::string& error, bool scanTick) {
    if (ok) {
        if (!saveFailing_) return;
        saveFailing_ = false;
        saveFailureTold_ = false;
        tray_->setSaveFailure({});
        return;
    }
    saveFailing_ = true;
    tray_->setSaveFailure(error.empty() ? "?" : error);
    if (saveFailureTold_) return;
    saveFailureTold_ = true;
    // A command shows its own failure; the scan tick runs unseen behind the hidden window.
    if (scanTick)
        message(Q("定时保存日程失败，修改还只在内存中：\n" + error +
                  "\n\n托盘图标会一直提示，直到保存再次成功。"));
}

void MainWindow::startQuitTimer(int ms) {
    quitTimer_.setInterval(ms);
    quitTimer_.start();
}

void MainWindow::quitTick() {
    quitTimer_.stop();
    s_.services.beacons.claim(kQuittingTitle, {});
    s_.services.player.stop();
    s_.services.player.close();
    if (peers_.miniCalendar && peers_.miniCalendar->isVisible()) peers_.miniCalendar->close();
    tray_->hide();
    terminate();
}

void MainWindow::terminate() {
    if (ended_) return;
    ended_ = true;
    for (QTimer* t : {&scanTimer_, &bannerTimer_, &resaveTimer_, &secondTimer_, &cleanupTimer_,
                      &aboutTimer_, &startupTimer_, &quitTimer_, &memoryTimer_})
        t->stop();
    finalWrites();
    if (holdsInstanceTitle_) {
        s_.services.beacons.release(std::string(kEndForUpdateTitle));
        s_.services.beacons.release(std::string(kInstanceTitle));
    }
    s_.services.beacons.release(std::string(kReplacementTitle));
    s_.services.beacons.release(std::string(kQuittingTitle));
    emit terminateRequested();
}

void MainWindow::saveDayNotes() {
    if (!hooks_.saveDayNotes) return;
    const std::string failed = hooks_.saveDayNotes();
    if (failed.empty()) return;
    // Said on the terminal too: at the end of a session no message box may be seen.
    std::fprintf(stderr, "%s\n", failed.c_str());
    message(Q(failed));
}

void MainWindow::finalWrites() {
    if (finalWritesDone_) return;
    finalWritesDone_ = true;
    finishBackup();
    // Every end (the quit timer, the application's own end) writes the notes being typed.
    saveDayNotes();
    if (!tableOpen_) return;
    std::string error;
    if (writesAllowed_ || s_.exeName == "newvq") SaveDirect(s_, error);
    rememberAlerts();
    saveGeneralSettings();
    CloseSchedule(s_);
    tableOpen_ = false;
}

// ---------------------------------------------------------------------------------------
// Saves

void MainWindow::collectSettings() {
    SettingsValues& v = s_.settings;
    options_->collect(v);
    v.page1 = upper_->currentIndex();
    v.page2 = lower_->currentIndex();
    v.sync = syncSection_->settings();
}

void MainWindow::saveGeneralSettings() {
    // Only the regular copy writes vq.ini, and only once it has read it: a copy that is
    // ending at once must not overwrite the running copy's settings with its own defaults.
    if (!settingsLoaded_ || !writesAllowed_) return;
    collectSettings();
    std::string error;
    if (SaveGeneralSettings(s_, error)) {
        settingsError_.clear();
        return;
    }
    // The end saves twice (exit command, final writes); the same failure is said once.
    if (error != settingsError_) message(Q(error));
    settingsError_ = error;
}

void MainWindow::saveViewFilterSettings() {
    if (!settingsLoaded_ || !writesAllowed_) return;
    std::string error;
    if (SaveViewFilterSettings(s_, error)) {
        settingsError_.clear();
        return;
    }
    if (error != settingsError_) message(Q(error));
    settingsError_ = error;
}

void MainWindow::saveSize() {
    if (!tableOpen_ || !writesAllowed_) return;
    // A large table is written and read back on a worker: the window does not wait for it.
    SaveSizeThen(s_, [this](bool ok, const std::string& error) {
        if (ok) {
            noteSave(true, {}, false);
            releaseMemorySoon();  // the copy and the reload's freed pages
            return;
        }
        noteSave(false, error, false);
        message(Q(error));
    });
}

std::string MainWindow::saveSchedule() {
    if (!tableOpen_) return {};
    std::string error;
    const bool ok = SaveDirect(s_, error);
    noteSave(ok, error, false);
    return ok ? std::string() : error;
}

std::string MainWindow::writeBackup() {
    return backups_->write(s_.schedule, s_.tableFiles(), s_.userFile);
}

void MainWindow::finishBackup() {
    backups_->finish();
}

void MainWindow::waitWhileScanBusy() {
    while (s_.scanBusy.set) s_.services.pumpDelay(300);
}

// ---------------------------------------------------------------------------------------
// Options, tray and links

void MainWindow::setPauseAll(bool on) {
    pauseAll_->boxClicked(on);
}

void MainWindow::trayPauseAllChosen() {
    // The switch flips (the QAction's own flip of its check is overruled by what the switch
    // announces), and the box follows with the same question.
    pauseAll_->trayTriggered();
}

void MainWindow::showEditorPage() {
    upper_->setCurrentIndex(0);
}

void MainWindow::showScheduleList() {
    form1show();
    lower_->setCurrentIndex(0);
}

SoundSettings MainWindow::soundSettings() const {
    return SoundSettings{options_->soundOn(), options_->beepOn(), options_->defaultSound()};
}

void MainWindow::showRemindedSubjects(const std::vector<std::string>& subjects) {
    remindedList_->clear();
    for (const std::string& subject : subjects) remindedList_->addItem(Q(subject));
}

void MainWindow::raiseReminderWindow() {
    if (hooks_.raiseReminderWindow) {
        hooks_.raiseReminderWindow();
        return;
    }
    if (!peers_.reminder) return;
    peers_.reminder->show();
    peers_.reminder->raise();
    peers_.reminder->activateWindow();
}

void MainWindow::showSearchWindow() {
    if (peers_.search) peers_.search->open();
}

void MainWindow::showDeskCalendar() {
    if (hooks_.openDeskCalendarAt) {
        hooks_.openDeskCalendarAt(hooks_.monthPageDate ? hooks_.monthPageDate() : s_.clock.now());
        return;
    }
    if (!peers_.deskCalendar) return;
    peers_.deskCalendar->show();
    peers_.deskCalendar->raise();
    peers_.deskCalendar->activateWindow();
}

void MainWindow::showMonthChart() {
    if (hooks_.openMonthChartAt) {
        hooks_.openMonthChartAt(hooks_.monthPageDate ? hooks_.monthPageDate() : s_.clock.now());
        return;
    }
    if (!peers_.monthChart) return;
    peers_.monthChart->show();
    peers_.monthChart->raise();
    peers_.monthChart->activateWindow();
}

bool MainWindow::lunarCaptions() const {
    return options_->lunarCaptions();
}

void MainWindow::setAutorun(bool on) {
    s_.settings.autorun = on;
    const std::string data = on ? "\"" + s_.exePath.string() + "\"" : std::string();
    // A failed write is silent; the box keeps its state.
    RegistryWriteValue(s_.services.keys, kAutorunRoot, kAutorunKey, kAutorunValue, data);
    if (peers_.about && peers_.about->autorunBox()->isChecked() != on)
        peers_.about->autorunBox()->setChecked(on);
}

void MainWindow::checkForUpdate() {
    openWebPage(s_.settings.downloadUrl);
}

void MainWindow::showAboutBox() {
    if (peers_.about) peers_.about->showAbout();
}

void MainWindow::openWebPage(const std::string& address) {
    const LaunchResult result = s_.services.launcher.openWebAddress(Trim(address));
    if (!result) message(Q(result.error));
}

void MainWindow::message(const QString& text) {
    if (text.isEmpty() || quiet_) return;
    if (startupNotices_.hold(S(text))) return;
    s_.services.dialogs.information(S(text), "Quillet");
}

void MainWindow::showStartupNotices(bool wait) {
    for (const std::string& text : startupNotices_.release()) {
        if (quiet_) break;
        if (wait)
            s_.services.dialogs.information(text, "Quillet");
        else
            s_.services.dialogs.notice(text, "Quillet");
    }
}

void MainWindow::sayBeforeEnd(const QString& text) {
    // The quit timer starts after these are answered: a box still open would end with it.
    showStartupNotices(true);
    message(text);
}

// ---------------------------------------------------------------------------------------
// Timers after start-up

void MainWindow::scanTick() {
    if (ended_) return;
    // The dispatcher holds ScanBusy around the whole tick and does nothing while another tick
    // runs (a wait inside this one processes timer events) or while the reminder window is
    // handing its rows over; then come the action and raise steps.
    bool wrote = false;
    std::string failed;
    alerts_->dispatcher().scanTick([&] {
        try {
            std::string error;
            std::optional<std::string> timeBar;
            if (!ScanForDueRecords(s_, error, &timeBar, &wrote) && !error.empty()) {
                failed = error;
                clockLine_->setText(Q(error));
            }
            if (timeBar) alerts_->window().setTimeBar(*timeBar);
            // The memory file is flushed on a worker thread: the tick does not wait for it.
            if (alertMemoryRead_ && writesAllowed_)
                alertMemory_->writeLater(s_.file(kAlertMemoryFile), AlertMemoryNow(s_));
        } catch (const std::exception& e) {
            clockLine_->setText(QString::fromUtf8(e.what()));
        } catch (...) {
        }
        // The configured interval again, after a 5000 ms or 10000 ms postponement; the raise
        // step that follows may postpone once more.
        scanTimer_.setInterval(ClampSkipTime(s_.settings.skipTime) * 1000);
    });
    // Told once the tick is over, so that the message box does not hold ScanBusy.
    if (wrote) noteSave(failed.empty(), failed, true);
    releaseMemorySoon();
    // What fell due while the program was not running, once, at the first scan after a start.
    if (!s_.missedWhileAway.empty() && !missedWindow_) {
        missedWindow_ =
            std::make_unique<MissedWindow>([this](const std::string& key) { openRecord(key); });
        missedWindow_->setOccurrences(s_.missedWhileAway);
        s_.missedWhileAway.clear();
        missedWindow_->show();
        missedWindow_->raise();
    }
}

void MainWindow::scanNow() {
    // Only where scans run at all (the regular copy after start-up); the tick keeps its own
    // guard against running inside another.
    if (!scanTimer_.isActive()) return;
    scanTick();
}

void MainWindow::rememberAlerts() {
    finishAlertMemory();
    if (!alertMemoryRead_ || !writesAllowed_) return;
    std::string error;
    if (!RememberAlerts(s_, error) && clockLine_) clockLine_->setText(Q(error));
}

void MainWindow::finishAlertMemory() {
    alertMemory_->finish();
}

void MainWindow::openRecord(const std::string& key) {
    waitWhileScanBusy();
    if (!tableOpen_ || !s_.schedule.locate(key)) {
        message(QStringLiteral("这条日程已经不在了。"));
        return;
    }
    form1show();
    showEditorPage();
    if (hooks_.loadCurrentIntoEditor) hooks_.loadCurrentIntoEditor();
}

void MainWindow::secondTick() {
    try {
        // Snooze re-arm first, and the countdown's blinking "开始".
        if (hooks_.secondTick) hooks_.secondTick();
        const DateValue now = s_.clock.now();
        // A sleep, a suspended virtual machine or a clock change: what fell due meanwhile
        // comes now, not at the next interval.
        if (jumpWatch_.jumped(now, s_.clock.steadyMs())) scanNow();
        clockLine_->setText(
            Q("现在时间: " + FormatDateTimeSep(now, DateSep()) + "  星期" + WeekdayGlyph(now)));
        // The editor's "实时" blinks while ticked.
        if (hooks_.editorSecondTick) hooks_.editorSecondTick();
    } catch (...) {
    }
}

void MainWindow::bannerTick() {
    if (!isVisible()) return;
    if (!bannerListRead_) {
        bannerListRead_ = true;
        rotation_->setEntries(ReadBannerListFile(s_.downFile(kBannerListFile).string()));
    }
    // Only a regular file inside vqdown/ counts as there: the picture loader would wait for
    // ever on a FIFO, and the list has no business showing files from elsewhere.
    const std::filesystem::path folder = s_.folder / std::string(kDownFolder);
    const auto interval = rotation_->tick(
        [&](const std::string& name) { return BannerPictureFile(folder, name).has_value(); },
        [&](const std::string& name) {
            QPixmap picture;
            if (!picture.load(QString::fromStdString((folder / name).string()))) return false;
            banner_->setPixmap(picture);
            bannerPicture_ = QString::fromStdString(name);
            return true;
        });
    if (interval) bannerTimer_.setInterval(*interval);
}

void MainWindow::clickBanner() {
    const std::string link = rotation_->currentLink();
    switch (ClassifyBannerClick(link)) {
        case BannerClick::CheckUpdate:
            checkForUpdate();
            break;
        case BannerClick::OpenLink:
            openWebPage(link);
            break;
        case BannerClick::Nothing:
            break;
    }
}

void MainWindow::aboutTimerTick() {
    aboutTimer_.stop();
    const bool on = ReadAutorunSetting(s_);
    options_->setAutorunTicked(on);
    if (peers_.about) peers_.about->autorunBox()->setChecked(on);
    setAutorun(on);
    if (!peers_.about) return;
    if (const auto version = ReadVersion(s_.folder / std::string(kDownFolder)))
        peers_.about->setVersion(Q(*version));
    peers_.about->showSplash();
}

}  // namespace quillet::shell
