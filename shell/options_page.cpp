#include "shell/options_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <filesystem>

#include "core/helpers.h"
#include "shell/settings_values.h"

namespace quillet::shell {

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

OptionsPage::OptionsPage(const SettingsValues& settings, Actions actions, QWidget* parent)
    : QWidget(parent), links_(settings), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("optionsPage"));
    auto* grid = new QGridLayout(this);

    auto* alerts = new QGroupBox(QStringLiteral("提醒"), this);
    auto* ag = new QGridLayout(alerts);
    soundBox_ = new QCheckBox(QStringLiteral("声音提醒"), alerts);
    soundBox_->setObjectName(QStringLiteral("soundAlertBox"));
    beepBox_ = new QCheckBox(QStringLiteral("PC 喇叭提醒"), alerts);
    beepBox_->setObjectName(QStringLiteral("speakerAlertBox"));
    ag->addWidget(soundBox_, 0, 0);
    ag->addWidget(beepBox_, 0, 1);
    notifyBox_ = new QCheckBox(QStringLiteral("桌面通知"), alerts);
    notifyBox_->setObjectName(QStringLiteral("desktopNotifyBox"));
    notifyBox_->setToolTip(
        QStringLiteral("每个提醒也作为桌面通知显示，可在通知上选择“再提醒”或“知道了”"));
    notifyBox_->setChecked(true);
    ag->addWidget(notifyBox_, 0, 2, 1, 2);
    auto* soundLabel = new QLabel(QStringLiteral("默认声音:"), alerts);
    ag->addWidget(soundLabel, 1, 0);
    soundFileEdit_ = new QLineEdit(alerts);
    soundFileEdit_->setObjectName(QStringLiteral("defaultSoundEdit"));
    soundLabel->setBuddy(soundFileEdit_);
    ag->addWidget(soundFileEdit_, 1, 1, 1, 2);
    browseButton_ = new QPushButton(QStringLiteral("浏 览"), alerts);
    browseButton_->setObjectName(QStringLiteral("browseSoundButton"));
    ag->addWidget(browseButton_, 1, 3);
    auto* scanLabel = new QLabel(QStringLiteral("报时精确度:"), alerts);
    ag->addWidget(scanLabel, 2, 0);
    scanSpin_ = new QSpinBox(alerts);
    scanSpin_->setObjectName(QStringLiteral("scanIntervalSpin"));
    scanLabel->setBuddy(scanSpin_);
    scanSpin_->setRange(10, 60);
    scanSpin_->setSingleStep(5);
    scanSpin_->setValue(10);
    scanSpin_->setSuffix(QStringLiteral(" 秒"));
    ag->addWidget(scanSpin_, 2, 1);
    pauseAllBox_ = new QCheckBox(QStringLiteral("暂停所有提醒"), alerts);
    pauseAllBox_->setObjectName(QStringLiteral("pauseAllBox"));
    ag->addWidget(pauseAllBox_, 2, 2, 1, 2);
    grid->addWidget(alerts, 0, 0, 1, 2);

    auto* general = new QGroupBox(QStringLiteral("日历与启动"), this);
    auto* gg = new QGridLayout(general);
    lunarBox_ = new QCheckBox(QStringLiteral("日历显示[农历]"), general);
    lunarBox_->setObjectName(QStringLiteral("lunarCalendarBox"));
    alwaysMiniBox_ = new QCheckBox(QStringLiteral("总是显示小日历(自动隐藏)"), general);
    alwaysMiniBox_->setObjectName(QStringLiteral("alwaysMiniCalendarBox"));
    alwaysMiniBox_->setChecked(true);
    autorunBox_ = new QCheckBox(QStringLiteral("开机自动运行"), general);
    autorunBox_->setObjectName(QStringLiteral("autorunBox"));
    gg->addWidget(lunarBox_, 0, 0);
    gg->addWidget(alwaysMiniBox_, 0, 1);
    gg->addWidget(autorunBox_, 0, 2);
    // A new year's official days off and worked days, from the State Council's notice as a
    // JSON file of one year.
    holidaysButton_ = new QPushButton(QStringLiteral("导入节假日安排…"), general);
    holidaysButton_->setObjectName(QStringLiteral("importHolidaysButton"));
    holidaysButton_->setToolTip(
        QStringLiteral("导入某一年的法定节假日（休）和调休上班（班）的安排"));
    connect(holidaysButton_, &QPushButton::clicked, this, [this] {
        if (actions_.importHolidays) actions_.importHolidays();
    });
    gg->addWidget(holidaysButton_, 1, 0, 1, 3, Qt::AlignLeft);
    grid->addWidget(general, 1, 0, 1, 2);

    auto* links = new QHBoxLayout;
    auto addLink = [&](const char* caption, const char* name, std::function<void()> action) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, std::move(action));
        links->addWidget(b);
    };
    auto open = [this](const std::string SettingsValues::*page) {
        return [this, page] {
            if (actions_.openPage) actions_.openPage(links_.*page);
        };
    };
    addLink("使用帮助", "helpButton", open(&SettingsValues::helpUrl));
    addLink("最新版本下载页面", "downloadButton", open(&SettingsValues::downloadUrl));
    addLink("作者blog", "authorButton", open(&SettingsValues::helpUrl));
    addLink("反馈建议", "feedbackButton", open(&SettingsValues::feedbackUrl));
    addLink("检查更新", "checkUpdateButton", [this] {
        if (actions_.checkUpdate) actions_.checkUpdate();
    });
    addLink("关  于", "aboutButton", [this] {
        if (actions_.about) actions_.about();
    });
    grid->addLayout(links, 2, 0, 1, 2);

    // Without a notification area the tray menu's exit command has no home; it comes here.
    exitButton_ = new QPushButton(QStringLiteral("退出Quillet"), this);
    exitButton_->setObjectName(QStringLiteral("exitButton"));
    exitButton_->setVisible(false);
    connect(exitButton_, &QPushButton::clicked, this, [this] {
        if (actions_.exit) actions_.exit();
    });
    grid->addWidget(exitButton_, 3, 1, Qt::AlignRight);
    grid->setRowStretch(4, 1);

    connect(notifyBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (actions_.notificationsToggled) actions_.notificationsToggled(on);
    });
    connect(browseButton_, &QPushButton::clicked, this, [this] {
        if (actions_.browseSound) actions_.browseSound();
    });
    connect(scanSpin_, &QSpinBox::valueChanged, this, [this](int seconds) {
        if (actions_.scanSecondsChanged) actions_.scanSecondsChanged(seconds);
    });
    connect(pauseAllBox_, &QCheckBox::clicked, this, [this](bool on) {
        if (actions_.pauseAllClicked) actions_.pauseAllClicked(on);
    });
    connect(autorunBox_, &QCheckBox::clicked, this, [this](bool on) {
        if (actions_.autorunClicked) actions_.autorunClicked(on);
    });
    connect(lunarBox_, &QCheckBox::clicked, this, [this] {
        if (actions_.lunarClicked) actions_.lunarClicked();
    });
    connect(alwaysMiniBox_, &QCheckBox::clicked, this, [this](bool on) {
        if (actions_.alwaysMiniClicked) actions_.alwaysMiniClicked(on);
    });
}

void OptionsPage::load(const SettingsValues& v) {
    const QSignalBlocker notifyQuiet(notifyBox_);
    const QSignalBlocker spinQuiet(scanSpin_);
    soundBox_->setChecked(v.isSound);
    beepBox_->setChecked(v.isBeep);
    notifyBox_->setChecked(v.isNotify);
    lunarBox_->setChecked(v.calendarLunar);
    alwaysMiniBox_->setChecked(v.alwaysShowCalendar);
    scanSpin_->setValue(v.skipTime);
    soundFileEdit_->setText(Q(v.soundFileName));
    pauseAllBox_->setChecked(false);
    autorunBox_->setChecked(false);
}

void OptionsPage::collect(SettingsValues& v) const {
    v.isSound = soundBox_->isChecked();
    v.isBeep = beepBox_->isChecked();
    v.isNotify = notifyBox_->isChecked();
    v.calendarLunar = lunarBox_->isChecked();
    v.alwaysShowCalendar = alwaysMiniBox_->isChecked();
    v.autorun = autorunBox_->isChecked();
    v.soundFileName = defaultSound();
    v.skipTime = scanSpin_->value();
}

void OptionsPage::checkDefaultSound(const std::string& programSound, SettingsValues& values) {
    const std::string named = Trim(defaultSound());
    std::error_code ec;
    if (named.empty() || !std::filesystem::exists(std::filesystem::path(named), ec))
        soundFileEdit_->setText(Q(programSound));
    values.soundFileName = defaultSound();
}

bool OptionsPage::soundOn() const {
    return soundBox_->isChecked();
}
bool OptionsPage::beepOn() const {
    return beepBox_->isChecked();
}
std::string OptionsPage::defaultSound() const {
    return soundFileEdit_->text().toStdString();
}
void OptionsPage::setDefaultSound(const std::string& path) {
    soundFileEdit_->setText(Q(path));
}
bool OptionsPage::lunarCaptions() const {
    return lunarBox_->isChecked();
}
void OptionsPage::setPauseAllTicked(bool on) {
    pauseAllBox_->setChecked(on);
}
void OptionsPage::setAutorunTicked(bool on) {
    autorunBox_->setChecked(on);
}
void OptionsPage::showExitButton() {
    exitButton_->setVisible(true);
}

}  // namespace quillet::shell
