// A bare message bus of the test's own (dbus-daemon on a socket in a scratch folder), for
// stand-in services: no service folders, so nothing can be started by a call, and the daemon
// ends with the test process.
#pragma once

#include <sys/prctl.h>

#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>

namespace quillet::testing {

class PrivateBus {
  public:
    static bool Available() { return !QStandardPaths::findExecutable("dbus-daemon").isEmpty(); }

    // Starts the daemon and waits until it listens; false when it did not come up.
    bool start() {
        address_ = "unix:path=" + dir_.path() + "/bus";
        QFile config(dir_.path() + "/bus.conf");
        if (!config.open(QIODevice::WriteOnly)) return false;
        config.write(("<busconfig><type>session</type><listen>" + address_ +
                      "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                         .toUtf8());
        config.close();
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        return Listening(daemon_, config.fileName());
    }
    // Starts dbus-daemon on that configuration and waits until it listens: it prints its
    // address once it takes connections (its socket file is there a moment before, and a
    // refused attempt upsets the bus library).
    static bool Listening(QProcess& daemon, const QString& configFile) {
        daemon.start("dbus-daemon",
                     {"--nofork", "--nopidfile", "--print-address", "--config-file=" + configFile});
        if (!daemon.waitForStarted(5000)) return false;
        for (int i = 0; i < 100 && !daemon.canReadLine(); ++i)
            if (!daemon.waitForReadyRead(100) && daemon.state() != QProcess::Running) return false;
        return daemon.canReadLine();
    }
    ~PrivateBus() {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
    const QString& address() const { return address_; }
    // A named connection to the bus (Qt keeps it until disconnectFromBus(name)).
    QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    QTemporaryDir dir_;
    QString address_;
    QProcess daemon_;
};

}  // namespace quillet::testing
