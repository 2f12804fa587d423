#include "alerts/alert_system.h"

#include <QAbstractButton>
#include <QCheckBox>

#include "alerts/sound_dialog.h"

namespace quillet {

void BlinkCaption(QAbstractButton& button, bool running) {
    QPalette palette = button.palette();
    const QColor current = palette.color(QPalette::WindowText);
    const QColor black(0, 0, 0);
    const QColor next = running && current == black ? QColor(255, 0, 0) : black;
    if (next == current) return;
    palette.setColor(QPalette::WindowText, next);
    palette.setColor(QPalette::ButtonText, next);
    button.setPalette(palette);
}

AlertSystem::AlertSystem(AlertSystemParts parts)
    : services_(parts.services),
      sound_(parts.services.player, SystemSoundPath(parts.programFolder), IsExistingFile) {
    window_ = std::make_unique<ReminderWindow>(parts.table, parts.lists, parts.services, sound_,
                                               std::move(parts.hooks));
    dispatcher_ = std::make_unique<AlertDispatcher>(parts.table, parts.lists, parts.services,
                                                    sound_, *window_, parts.programFolder,
                                                    std::move(parts.soundSettings));
    countdown_ = new CountdownPage(parts.services, [this](const std::string& message) {
        dispatcher_->raiseCountdownReminder(message);
    });
    window_->hooks().startShutdownCountdown = [this](ShutdownTag tag) {
        if (countdown_) countdown_->startFromRecord(tag);
    };
    if (parts.services.notifier)
        mirror_ = std::make_unique<NotificationMirror>(*window_, parts.lists.pending, parts.table,
                                                       *parts.services.notifier);
}

void AlertSystem::setNotificationsOn(bool on) {
    if (mirror_) mirror_->setEnabled(on);
}

AlertSystem::~AlertSystem() {
    mirror_.reset();  // before the window it watches
    // A page nobody took in is ours to delete; a hosted one belongs to its notebook.
    if (countdown_ && !countdown_->parent()) delete countdown_.data();
}

void AlertSystem::setProgramFolder(const std::string& folder) {
    sound_.setSystemSound(SystemSoundPath(folder));
    dispatcher_->setProgramFolder(folder);
}

void AlertSystem::secondTick() {
    window_->rearmSnoozed();
    if (realtimeBox_) BlinkCaption(*realtimeBox_, realtimeBox_->isChecked());
    if (countdown_) BlinkCaption(*countdown_->startBox(), countdown_->startBox()->isChecked());
}

std::optional<std::string> AlertSystem::chooseSoundFile(const std::string& startFolder) {
    return ChooseSoundFile(services_.dialogs, startFolder);
}

}  // namespace quillet
