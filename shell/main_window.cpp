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
#include "data/holiday_files.h"
#include "editor/pause_all.h"
#include "lifecycle/files.h"
#include "lifecycle/names.h"
#include "platform/memory_release.h"
#include "platform/window_effects.h"
#include "shell/about_window.h"
#include "shell/alert_memory_writer.h"
#include "shell/app_icon.h"
#include "shell/background_write.h"
#include "shell/backup_writer.h"
#include "shell/options_page.h"
#include "shell/pages.h"
#include "shell/program_host.h"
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

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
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
    PlatformServices& os = s_.services;
    host_ = std::make_unique<ShellHost>(s_, *this);
    life_ = std::make_unique<lifecycle::LifeCycle>(
        lifecycle::LifeServices{os.clock, os.dialogs, os.beacons, os.launcher, os.player,
                                os.pumpDelay},
        *host_, *host_);
    rotation_ = std::make_unique<BannerRotation>(s_.settings.bannerUrl);
    alertMemory_ = std::make_unique<AlertMemoryWriter>([this](const std::string& error) {
        if (clockLine_) clockLine_->setText(Q(error));
    });
    backups_ = std::make_unique<BackupWriter>([this](const std::string& error) { message(error); });
    // A scan tick's large save, finished on a worker: its failure is told as a tick's is.
    s_.tableSave = std::make_shared<BackgroundWrite>(
        [this](const std::string& error) { life_->noteSave(false, error, true); });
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
        if (peers_.miniCalendar)
            peers_.miniCalendar->placeWindow(true, life_->copy() == lifecycle::Copy::Regular);
    };
    on.openPage = [this](const std::string& address) { openWebPage(address); };
    on.checkUpdate = [this] { checkForUpdate(); };
    on.about = [this] { showAboutBox(); };
    on.importHolidays = [this] { importHolidays(); };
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
    section->onRefused = [this](const std::string& why) { message(why); };
    section->onChanged = [this, section] {
        s_.settings.sync = section->settings();
        if (sync_) sync_->apply(s_.settings.sync);
        life_->saveSettings();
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
    connect(&resaveTimer_, &QTimer::timeout, this, [this] { life_->resaveTick(); });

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
    if (ended()) {
        event->accept();
        return;
    }
    event->ignore();
    closeToTray();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || ended()) return;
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

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (hooks_.stopSound) hooks_.stopSound();
    if (life_->phase() != lifecycle::Phase::Created)
        QTimer::singleShot(0, this, [this] { checkInstallation(); });
    life_->releaseMemorySoon();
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
    if (!complete) message(std::string(kMissingFilesMessage));
}

void MainWindow::finishBackup() {
    backups_->finish();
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
    if (!result) message(result.error);
}

// ---------------------------------------------------------------------------------------
// Timers after start-up

void MainWindow::finishAlertMemory() {
    alertMemory_->finish();
}

void MainWindow::openRecord(const std::string& key) {
    life_->waitWhileScanBusy();
    if (!life_->tableOpen() || !s_.schedule.locate(key)) {
        message("这条日程已经不在了。");
        return;
    }
    form1show();
    showEditorPage();
    if (hooks_.loadCurrentIntoEditor) hooks_.loadCurrentIntoEditor();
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

void MainWindow::importHolidays() {
    const auto file = s_.services.dialogs.openFile({"*.json", "*.*"}, s_.folder.string());
    if (!file) return;
    const HolidayImport done = ImportHolidayFile(*file, HolidayFolder(s_.folder));
    if (done.ok) {
        const std::string problems = LoadHolidaysInForce(s_, false);
        if (hooks_.lunarCaptionsChanged) hooks_.lunarCaptionsChanged();  // the views anew
        message(problems.empty() ? done.message : done.message + "\n\n" + problems);
        return;
    }
    message(done.message);
}

}  // namespace quillet::shell
