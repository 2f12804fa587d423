// LogindShutdownWatch: a delay inhibitor of the login manager for shutdown, so that a logout,
// power-off or restart waits (up to the manager's limit) while the program writes its files,
// and the manager's PrepareForShutdown(true) reported as shutdownStarting. release() hands the
// inhibitor back once the files are written; a cancelled shutdown takes a new one. The same
// watch reports the manager's PrepareForSleep(false), the computer waking, as woke: timers
// stood still during the sleep, and the program scans at once for what fell due meanwhile.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace quillet {

class LogindShutdownWatch : public QObject {
    Q_OBJECT
  public:
    // The bus and service can be replaced by a test bus with a stand-in manager.
    explicit LogindShutdownWatch(QDBusConnection bus = QDBusConnection::systemBus(),
                                 QString service = QStringLiteral("org.freedesktop.login1"),
                                 QObject* parent = nullptr);
    ~LogindShutdownWatch() override;

    bool holdsInhibitor() const { return fd_ >= 0; }
    void release();
    // Why the inhibitor could not be taken (no login manager, refused), for diagnosis.
    const QString& lastError() const { return error_; }

  signals:
    void shutdownStarting();
    void woke();

  private slots:
    void onPrepareForShutdown(bool starting);
    void onPrepareForSleep(bool starting);

  private:
    void takeInhibitor();

    QDBusConnection bus_;
    QString service_;
    QString error_;
    int fd_ = -1;
};

}  // namespace quillet
