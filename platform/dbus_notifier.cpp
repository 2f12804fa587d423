#include "platform/dbus_notifier.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace quillet {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
}  // namespace

DBusNotifier::DBusNotifier(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/vq.png");
    if (QFileInfo(installed).isFile()) iconFile_ = installed;
    bus_.connect(service_, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(service_, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

uint32_t DBusNotifier::notify(const Notification& n) {
    const uint32_t handle = ++last_;
    if (!bus_.isConnected()) return handle;
    QStringList actions;
    for (const auto& [key, caption] : n.actions) actions << Q(key) << Q(caption);
    QVariantMap hints;
    // Critical: the desktop keeps it until it is answered, and shows it over full-screen
    // windows. The urgency hint is a byte.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(n.critical ? 2 : 1));
    hints.insert(QStringLiteral("desktop-entry"), QString::fromLatin1(kDesktopEntry));
    hints.insert(QStringLiteral("category"), QStringLiteral("x-quillet.reminder"));
    // The icon as a file too, for services that do not look it up in the icon theme.
    if (!iconFile_.isEmpty()) hints.insert(QStringLiteral("image-path"), iconFile_);
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Quillet") << uint(0)
         << (iconFile_.isEmpty() ? QString::fromLatin1(kDesktopEntry) : iconFile_) << Q(n.summary)
         << Q(n.body) << actions << hints << int(n.critical ? 0 : -1);
    shown_[handle] = {};
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, 10000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle](QDBusPendingCallWatcher* w) {
                const QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                // No service, or it refused: the reminder window alone carries the alert.
                answered(handle, reply.isError() ? 0 : reply.value());
            });
    return handle;
}

void DBusNotifier::answered(uint32_t handle, uint serverId) {
    const auto it = shown_.find(handle);
    if (it == shown_.end()) return;
    if (serverId == 0) {
        shown_.erase(it);
        return;
    }
    it->second.serverId = serverId;
    if (it->second.closeWanted) close(handle);
}

void DBusNotifier::close(uint32_t handle) {
    const auto it = shown_.find(handle);
    if (it == shown_.end()) return;
    if (it->second.serverId == 0) {
        it->second.closeWanted = true;  // done once the service has said which one it is
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service_, kPath, kInterface,
                                                       QStringLiteral("CloseNotification"));
    call << it->second.serverId;
    bus_.asyncCall(call);
    shown_.erase(it);
}

void DBusNotifier::onActionInvoked(uint id, const QString& action) {
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (it->second.serverId != id) continue;
        const uint32_t handle = it->first;
        // Answered once. Not every service closes it itself (an answer through a server's
        // menu leaves it standing with buttons that do nothing any more): we close it.
        shown_.erase(it);
        QDBusMessage call = QDBusMessage::createMethodCall(service_, kPath, kInterface,
                                                           QStringLiteral("CloseNotification"));
        call << id;
        bus_.asyncCall(call);
        if (onAction) onAction(handle, action.toStdString());
        return;
    }
}

void DBusNotifier::onNotificationClosed(uint id, uint /*reason*/) {
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (it->second.serverId == id) {
            shown_.erase(it);
            return;
        }
    }
}

}  // namespace quillet
