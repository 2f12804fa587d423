#include "alerts/alert_dispatcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <exception>

#include "core/text.h"
#include "engine/reminder_scan.h"

namespace quillet {

bool IsExistingFile(const std::string& path) {
    return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile();
}

bool IsProgramFile(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.isFile() || !info.isExecutable()) return false;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    return head.startsWith(
               "\x7f"
               "ELF") ||
           head.startsWith("#!");
}

AlertDispatcher::AlertDispatcher(ScheduleTable& table, AlertListRefs lists,
                                 PlatformServices& services, SoundControl& sound,
                                 ReminderWindow& window, std::string programFolder,
                                 std::function<SoundSettings()> settings, QObject* parent)
    : QObject(parent),
      table_(table),
      lists_(lists),
      services_(services),
      sound_(sound),
      window_(window),
      programFolder_(std::move(programFolder)),
      settings_(std::move(settings)) {
    tuneTimer_ = new QTimer(this);
    tuneTimer_->setSingleShot(true);
    tuneTimer_->setInterval(100);
    connect(tuneTimer_, &QTimer::timeout, this, &AlertDispatcher::playSpeakerTune);
}

SoundSources AlertDispatcher::soundSources() const {
    SoundSources sources;
    sources.defaultSound = settings_ ? settings_().defaultSound : std::string();
    sources.programFolder = programFolder_;
    sources.fileExists = IsExistingFile;
    return sources;
}

void AlertDispatcher::scanTick(const std::function<void()>& scan) {
    if (lists_.scanBusy.set || window_.closing()) return;
    ScanBusyScope busy(lists_.scanBusy);
    try {
        if (scan) scan();
    } catch (...) {
        // A failing scan must not keep the queued alerts from the user.
    }
    afterScan();
}

void AlertDispatcher::afterScan() {
    try {
        if (!lists_.pending.empty()) actionStep();
        raiseStep();
        window_.keepPaneOnSelection();
    } catch (const std::exception&) {
        // Nothing escapes a timer tick; the queue is left for the next one.
    }
}

void AlertDispatcher::actionStep() {
    ActionHooks hooks;
    hooks.sources = soundSources();
    hooks.isProgram = IsProgramFile;
    hooks.showText = [this](const std::string& text) { window_.setPaneText(text); };
    // Failures of a start or an open are not reported: the alert has done what it could.
    hooks.startProgram = [this](const std::string& path) { services_.launcher.startProgram(path); };
    hooks.openDocument = [this](const std::string& path) { services_.launcher.openDocument(path); };
    ActionStep(lists_.pending, table_, hooks);
}

void AlertDispatcher::raiseStep() {
    const RaisePlan plan = PlanRaise(lists_.pending, window_.listRows(), table_, soundSources());
    if (!plan.refill) return;
    window_.replaceRows(plan.subjects);
    window_.setPaneText("");
    window_.setPaneText(plan.text);
    // The text shown belongs to a row: that row is the selected one (unless the user chose
    // another), so the pane and the selection say the same and later ticks keep it.
    window_.selectShownRow(plan.row);
    if (!plan.raise) return;
    if (window_.hooks().restartScanTimer) window_.hooks().restartScanTimer(10000);
    window_.armRise();
    const SoundSettings settings = settings_ ? settings_() : SoundSettings{};
    if (settings.sound && IsExistingFile(plan.sound)) sound_.play(plan.sound);
    if (settings.beep) armSpeakerTune();
}

void AlertDispatcher::raiseCountdownReminder(const std::string& message) {
    lists_.pending.append(message, std::string(kCountdownKey), "0");
    // The countdown's own moment, not the last scan's that the bar may still show.
    window_.setTimeBar(ReminderTimeText(services_.clock.now()));
    // The list shows the queue row for row; when it is behind (a re-armed alert not shown
    // yet), it takes the whole queue so that ticks stay on their rows.
    if (window_.listRows().size() + 1 == lists_.pending.size()) {
        window_.appendRow(message);
    } else {
        window_.replaceRows(lists_.pending.subjects());
    }
    if (window_.listRows().size() == 1) window_.setPaneText(std::string(kCountdownKey));
    window_.armRise();
    const SoundSettings settings = settings_ ? settings_() : SoundSettings{};
    const std::string defaultSound = Trim(settings.defaultSound);
    if (settings.sound && IsExistingFile(defaultSound)) sound_.play(defaultSound);
    if (settings.beep) armSpeakerTune();
}

void AlertDispatcher::armSpeakerTune() {
    tuneTimer_->start();
}

bool AlertDispatcher::speakerTuneArmed() const {
    return tuneTimer_->isActive();
}

void AlertDispatcher::playSpeakerTune() {
    tuneTimer_->stop();
    QCoreApplication::processEvents();
    services_.tones.playTune();
}

}  // namespace quillet
