#include "alerts/countdown_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

#include "core/text.h"
#include "platform/power.h"

namespace quillet {

CountdownPage::CountdownPage(PlatformServices& services,
                             std::function<void(const std::string&)> raiseReminder, QWidget* parent)
    : QWidget(parent), services_(services), raiseReminder_(std::move(raiseReminder)) {
    setObjectName(QStringLiteral("倒计时"));
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QStringLiteral("SpinEdit1"));
    minutes_->setRange(0, 99999);
    minutes_->setValue(10);
    start_ = new QCheckBox(QStringLiteral("开始"), this);
    start_->setObjectName(QStringLiteral("CheckBox6"));
    message_ = new QLineEdit(this);
    message_->setObjectName(QStringLiteral("Edit3"));
    message_->setAccessibleName(QStringLiteral("倒计时提醒的文字"));
    powerOff_ = new QCheckBox(QStringLiteral("关机"), this);
    powerOff_->setObjectName(QStringLiteral("CheckBox12"));
    restart_ = new QCheckBox(QStringLiteral("重启"), this);
    restart_->setObjectName(QStringLiteral("CheckBox19"));

    auto* layout = new QGridLayout(this);
    auto* minutesRow = new QHBoxLayout;
    auto* minutesLabel = new QLabel(QStringLiteral("倒计时:"), this);
    minutesLabel->setBuddy(minutes_);
    minutesRow->addWidget(minutesLabel);
    minutesRow->addWidget(minutes_);
    minutesRow->addWidget(new QLabel(QStringLiteral("分钟"), this));
    minutesRow->addWidget(start_);
    minutesRow->addStretch();
    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(message_, 1);
    messageRow->addWidget(new QLabel(QStringLiteral("<--提醒内容"), this));
    auto* powerRow = new QHBoxLayout;
    powerRow->addWidget(powerOff_);
    powerRow->addWidget(restart_);
    powerRow->addStretch();
    layout->addLayout(minutesRow, 0, 0);
    layout->addLayout(messageRow, 1, 0);
    layout->addLayout(powerRow, 2, 0);
    layout->setRowStretch(3, 1);

    minuteTimer_ = new QTimer(this);
    minuteTimer_->setInterval(60000);
    shutdownTimer_ = new QTimer(this);
    shutdownTimer_->setSingleShot(true);
    shutdownTimer_->setInterval(60000);

    connect(minuteTimer_, &QTimer::timeout, this, &CountdownPage::minuteTick);
    connect(shutdownTimer_, &QTimer::timeout, this, &CountdownPage::shutdownTick);
    connect(start_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            minuteTimer_->start();  // a restart begins a full minute
        } else {
            minuteTimer_->stop();
        }
    });
    connect(powerOff_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        start_->setChecked(true);
        restart_->setChecked(false);
    });
    connect(restart_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        start_->setChecked(true);
        powerOff_->setChecked(false);
    });
}

void CountdownPage::startFromRecord(ShutdownTag tag) {
    if (tag == ShutdownTag::None) return;
    minutes_->setValue(1);
    start_->setChecked(true);
    (tag == ShutdownTag::Restart ? restart_ : powerOff_)->setChecked(true);
}

void CountdownPage::minuteTick() {
    if (minutes_->value() > 0) minutes_->setValue(minutes_->value() - 1);
    if (minutes_->value() > 0) return;
    start_->setChecked(false);
    minuteTimer_->stop();
    std::string message = Trim(message_->text().toStdString());
    if (message.empty()) message = "时间到了!!";
    if (restart_->isChecked()) {
        armShutdown(true);
    } else if (powerOff_->isChecked()) {
        armShutdown(false);
    } else if (raiseReminder_) {
        raiseReminder_(message);
    }
}

void CountdownPage::armShutdown(bool restart, int ms) {
    shutdownTimer_->stop();
    shutdownTimer_->setInterval(ms);
    shutdownTimer_->start();
    permission_ = true;
    services_.tones.beep();
    services_.pumpDelay(100);
    permission_ = true;
    // Timers keep running while the question is open: without an answer the timer acts.
    const bool yes =
        services_.dialogs.question(restart ? "是否稍候重启电脑!?" : "是否稍候关闭电脑!?");
    if (!yes) {
        permission_ = false;
        shutdownTimer_->stop();
    } else {
        shutdownTimer_->stop();
        shutdownTimer_->setInterval(10);
        shutdownTimer_->start();
    }
}

void CountdownPage::shutdownTick() {
    shutdownTimer_->stop();
    if (!permission_) return;
    // One arming asks the system once: a Yes given after the unanswered minute has already
    // acted (the question is still open then) must not ask a second time.
    permission_ = false;
    if (restart_->isChecked()) {
        services_.power.shutdownComputer(kShutdownFlagsReboot);
    } else if (powerOff_->isChecked()) {
        services_.power.powerOffComputer();
    }
}

}  // namespace quillet
