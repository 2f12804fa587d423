// LogindPower and LogindShutdownWatch against a stand-in login manager on a private message
// bus: the right method with interactive = false, a refusal reported as failure, and a delay
// inhibitor held until the program hands it back after PrepareForShutdown. Never the system bus.
#include "platform/logind_power.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <mutex>

#include "platform/logind_shutdown.h"
#include "tests/platform/private_bus.h"

namespace quillet {
namespace {

class StandInManager : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

  public:
    std::mutex lock;
    QStringList calls;  // "PowerOff false", ...
    bool refuse = false;

    QStringList inhibits;  // "shutdown delay", ...
    int heldEnd = -1;      // the manager's end of the last inhibitor: EOF once it is released

    ~StandInManager() override {
        if (heldEnd >= 0) ::close(heldEnd);
    }

  public slots:
    void PowerOff(bool interactive) { record("PowerOff", interactive); }
    void Reboot(bool interactive) { record("Reboot", interactive); }
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode) {
        std::lock_guard<std::mutex> g(lock);
        inhibits << what + " " + mode + " " + who + " " + why;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        if (heldEnd >= 0) ::close(heldEnd);
        heldEnd = fds[0];
        QDBusUnixFileDescriptor handed(fds[1]);  // a copy of its own
        ::close(fds[1]);
        return handed;
    }

  private:
    void record(const char* method, bool interactive) {
        std::lock_guard<std::mutex> g(lock);
        calls << QString("%1 %2").arg(method, interactive ? "true" : "false");
        if (refuse) sendErrorReply(QDBusError::AccessDenied, "not allowed");
    }
};

class LogindPowerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        address_ = "unix:path=" + dir_.path() + "/bus";
        // A bare bus of our own: no service directories, so nothing can be started by a call.
        QFile config(dir_.path() + "/bus.conf");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(("<busconfig><type>session</type><listen>" + address_ +
                      "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                      "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                         .toUtf8());
        config.close();
        // The bus ends with the test process, even when a failed test aborts it.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        ASSERT_TRUE(testing::PrivateBus::Listening(daemon_, config.fileName()));
        // The manager answers on its own thread, since the caller blocks in its call.
        manager_.moveToThread(&thread_);
        thread_.start();
        ASSERT_TRUE(QDBusConnection::connectToBus(address_, "manager").isConnected());
        QDBusConnection bus = QDBusConnection::connectToBus(address_, "manager");
        ASSERT_TRUE(bus.registerService("org.freedesktop.login1"));
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/login1", &manager_,
                                       QDBusConnection::ExportAllSlots));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("manager");
        QDBusConnection::disconnectFromBus("caller");
        thread_.quit();
        thread_.wait();
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
    QDBusConnection caller() { return QDBusConnection::connectToBus(address_, "caller"); }

    QTemporaryDir dir_;
    QString address_;
    QProcess daemon_;
    QThread thread_;
    StandInManager manager_;
};

TEST_F(LogindPowerTest, FlagsAskForTheMatchingMethodNeverInteractively) {
    LogindPower power(caller(), "org.freedesktop.login1");
    EXPECT_TRUE(power.shutdownComputer(kShutdownFlagsReboot));
    EXPECT_TRUE(power.shutdownComputer(kShutdownFlagsPowerOff));
    power.powerOffComputer();
    EXPECT_FALSE(power.shutdownComputer(0));  // nothing to ask for: no call at all
    std::lock_guard<std::mutex> g(manager_.lock);
    EXPECT_EQ(manager_.calls, (QStringList{"Reboot false", "PowerOff false", "PowerOff false"}));
}

TEST_F(LogindPowerTest, RefusalOrMissingManagerIsFailure) {
    {
        std::lock_guard<std::mutex> g(manager_.lock);
        manager_.refuse = true;
    }
    LogindPower refused(caller(), "org.freedesktop.login1");
    EXPECT_FALSE(refused.shutdownComputer(kShutdownFlagsReboot));
    EXPECT_FALSE(refused.lastError().isEmpty());
    LogindPower nobody(caller(), "org.example.NoSuchManager");
    EXPECT_FALSE(nobody.shutdownComputer(kShutdownFlagsPowerOff));
}

// Whether the program still holds the inhibitor: the manager's end sees EOF once every copy of
// the other end is closed.
bool StillHeld(int heldEnd) {
    pollfd p{heldEnd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}
// Waits until every copy is closed: the bus library drops the copies in the messages that
// carried it on its own threads, a moment after the answer arrived.
bool Released(int heldEnd) {
    pollfd p{heldEnd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1;
}

TEST_F(LogindPowerTest, ShutdownWaitsForTheProgramUntilItHandsTheInhibitorBack) {
    LogindShutdownWatch watch(caller(), "org.freedesktop.login1");
    ASSERT_TRUE(watch.holdsInhibitor()) << watch.lastError().toStdString();
    int held;
    {
        std::lock_guard<std::mutex> g(manager_.lock);
        EXPECT_EQ(manager_.inhibits, QStringList{"shutdown delay Quillet 保存日程和设置"});
        held = manager_.heldEnd;
    }
    EXPECT_TRUE(StillHeld(held));

    QSignalSpy starting(&watch, &LogindShutdownWatch::shutdownStarting);
    auto announce = [&](bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForShutdown");
        signal << start;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("manager")).send(signal));
    };
    announce(true);
    ASSERT_TRUE(starting.wait(5000));
    EXPECT_TRUE(StillHeld(held));  // the shutdown waits while the files are written
    watch.release();
    EXPECT_TRUE(Released(held));

    // Called off: a new inhibitor for the next time.
    announce(false);
    for (int i = 0; i < 250 && !watch.holdsInhibitor(); ++i) QTest::qWait(20);
    EXPECT_TRUE(watch.holdsInhibitor());
    std::lock_guard<std::mutex> g(manager_.lock);
    EXPECT_EQ(manager_.inhibits.size(), 2);
}

TEST_F(LogindPowerTest, AWakeFromSleepIsReportedAndGoingToSleepIsNot) {
    LogindShutdownWatch watch(caller(), "org.freedesktop.login1");
    QSignalSpy woke(&watch, &LogindShutdownWatch::woke);
    QSignalSpy starting(&watch, &LogindShutdownWatch::shutdownStarting);
    auto announce = [&](bool start) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep");
        signal << start;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("manager")).send(signal));
    };
    announce(true);
    announce(false);
    ASSERT_TRUE(woke.wait(5000));
    QTest::qWait(50);
    EXPECT_EQ(woke.size(), 1);
    EXPECT_EQ(starting.size(), 0);
    EXPECT_TRUE(watch.holdsInhibitor());  // a sleep does not touch the shutdown inhibitor
}

TEST_F(LogindPowerTest, NoManagerMeansNoInhibitorAndNoHarm) {
    LogindShutdownWatch watch(caller(), "org.example.NoSuchManager");
    EXPECT_FALSE(watch.holdsInhibitor());
    EXPECT_FALSE(watch.lastError().isEmpty());
    watch.release();
}

}  // namespace
}  // namespace quillet

#include "logind_power_test.moc"
