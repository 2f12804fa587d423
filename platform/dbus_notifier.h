// DBusNotifier: Notifier through the desktop's notification service
// (org.freedesktop.Notifications on the session bus). Calls never block the user-interface
// thread: the service's id for a notification arrives later and is matched to our handle.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>

#include "platform/notifier.h"

namespace quillet {

class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT

  public:
    // The bus and service can be replaced by a test bus with a stand-in service.
    explicit DBusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                          QString service = QStringLiteral("org.freedesktop.Notifications"));

    uint32_t notify(const Notification& notification) override;
    void close(uint32_t handle) override;

    // The icon file given with each notification (beside its theme name): the program
    // folder's vq.png when there is one; empty gives the theme name alone.
    void setIconFile(const QString& path) { iconFile_ = path; }

    // The desktop entry the notifications belong to (its icon and name appear on them).
    static constexpr const char* kDesktopEntry = "org.quillet.Quillet";

  private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

  private:
    struct Shown {
        uint serverId = 0;         // 0 until the service has answered
        bool closeWanted = false;  // closed before the service answered
    };
    void answered(uint32_t handle, uint serverId);

    QDBusConnection bus_;
    QString service_;
    QString iconFile_;
    std::map<uint32_t, Shown> shown_;
    uint32_t last_ = 0;
};

}  // namespace quillet
