// The tray on a desktop whose tray is a StatusNotifierItem host (KDE, GNOME with AppIndicator):
// the real program on a private X server without any XEmbed tray, with a private session bus
// on which a stand-in org.kde.StatusNotifierWatcher says a host is there. The program must
// register its item (no fall-back to the no-tray behaviour), the item's activation must open
// the main window, and its menu must carry the tray menu.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <functional>
#include <mutex>

#include "../platform/private_bus.h"
#include "x_server.h"

namespace quillet {
namespace {

class StandInWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registered)

  public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registered() const {
        std::lock_guard<std::mutex> g(lock);
        return items;
    }
    mutable std::mutex lock;
    QStringList items;  // "<bus name> <path or name given>"

  public slots:
    void RegisterStatusNotifierItem(const QString& item) {
        std::lock_guard<std::mutex> g(lock);
        items << message().service() + " " + item;
    }
    void RegisterStatusNotifierHost(const QString&) {}
};

bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; !done(); waited += 50) {
        if (waited > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

// Every "label" of a dbusmenu layout, depth first.
void CollectLabels(const QDBusArgument& node, QStringList& labels) {
    int id = 0;
    QVariantMap props;
    node.beginStructure();
    node >> id >> props;
    if (props.contains("label")) labels << props.value("label").toString();
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        CollectLabels(child.variant().value<QDBusArgument>(), labels);
    }
    node.endArray();
    node.endStructure();
}

TEST(TrayOnStatusNotifierHost, TheIconRegistersOpensTheMainWindowAndCarriesTheMenu) {
    if (!testing::PrivateBus::Available()) GTEST_SKIP() << "dbus-daemon is not installed";
    test::PrivateXServer x;
    ASSERT_TRUE(x.start()) << x.why();
    qputenv("DISPLAY", x.display().toUtf8());
    testing::PrivateBus bus;
    ASSERT_TRUE(bus.start());
    StandInWatcher watcher;
    QThread thread;
    watcher.moveToThread(&thread);
    thread.start();
    QDBusConnection host = bus.connect("host");
    ASSERT_TRUE(host.registerService("org.kde.StatusNotifierWatcher"));
    ASSERT_TRUE(host.registerObject(
        "/StatusNotifierWatcher", &watcher,
        QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));

    QTemporaryDir root;
    const QString folder = root.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"vq", "vq.wav", "vq.png", "vq.ini", "field_load.cds", "user.cds"})
        QFile::copy(QStringLiteral(QUILLET_PROGRAM_FOLDER "/") + name, folder + "/" + name);
    for (const char* sub : {"home", "run"}) QDir(root.path()).mkpath(sub);
    QFile::setPermissions(root.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", x.display());
    env.insert("HOME", root.path() + "/home");
    env.insert("XDG_RUNTIME_DIR", root.path() + "/run");
    env.insert("XDG_CONFIG_HOME", root.path() + "/home/.config");
    env.insert("XDG_DATA_HOME", root.path() + "/home/.local/share");
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    env.insert("PULSE_SERVER", "unix:" + root.path() + "/no-sound");
    QProcess vq;
    vq.setProcessEnvironment(env);
    vq.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    vq.start(folder + "/vq", {});
    ASSERT_TRUE(vq.waitForStarted(5000));

    ASSERT_TRUE(WaitFor([&] { return !watcher.registered().isEmpty(); }, 20000));
    const QString item = watcher.registered().front().section(' ', 0, 0);
    // A tray was found: the program sits in it, its main window hidden.
    const auto mainWindow = [] {
        return test::XDoTool({"search", "--onlyvisible", "--name", "超级日程提醒"});
    };
    QTest::qWait(1500);
    EXPECT_FALSE(mainWindow().has_value());

    QDBusMessage activate = QDBusMessage::createMethodCall(
        item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate");
    activate << 10 << 10;
    EXPECT_NE(host.call(activate, QDBus::Block, 5000).type(), QDBusMessage::ErrorMessage);
    EXPECT_TRUE(WaitFor([&] { return mainWindow().has_value(); }, 5000));

    QDBusMessage layout =
        QDBusMessage::createMethodCall(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout");
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = host.call(layout, QDBus::Block, 5000);
    ASSERT_EQ(reply.arguments().size(), 2) << reply.errorMessage().toStdString();
    QStringList labels;
    CollectLabels(reply.arguments().at(1).value<QDBusArgument>(), labels);
    EXPECT_EQ(labels, (QStringList{"取消菜单", "显示台历", "暂停所有提醒", "退出Quillet"}));

    vq.terminate();
    EXPECT_TRUE(vq.waitForFinished(10000));
    QDBusConnection::disconnectFromBus("host");
    thread.quit();
    thread.wait();
}

}  // namespace
}  // namespace quillet

#include "tray_sni_test.moc"
