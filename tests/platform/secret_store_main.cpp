// The secret store tests run against a store of their own: a private session bus (no service
// folders, so nothing is started behind the test's back) and, in the "keyring" run, a
// gnome-keyring daemon on it, unlocked with a test password, with HOME and the XDG folders in a
// scratch folder. The user's own bus and keyring are never reached: the environment is set before
// anything in the process talks to a bus. The "absent" run has the bus but no store on it.
// The shell's sync tests (tests/shell) run on the same set-up, with windows.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#ifdef QUILLET_SECRET_STORE_WIDGETS
#include <QApplication>
#endif
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>

#include "tests/platform/private_bus.h"
#include "tests/platform/secret_store_env.h"

namespace quillet::testing {

SecretStoreEnv* gSecretStoreEnv = nullptr;

bool SecretStoreEnv::startBus() {
    address = "unix:path=" + home.path() + "/bus";
    QFile config(home.path() + "/bus.conf");
    if (!config.open(QIODevice::WriteOnly)) return false;
    config.write(("<busconfig><type>session</type><listen>" + address +
                  "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                  "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                  "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                     .toUtf8());
    config.close();
    bus.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    return testing::PrivateBus::Listening(bus, config.fileName());
}

bool SecretStoreEnv::startKeyring() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    keyring.setProcessEnvironment(env);
    keyring.setProcessChannelMode(QProcess::MergedChannels);
    keyring.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    keyring.start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring.waitForStarted(5000)) return false;
    // The daemon reads the unlock password up to the end of its input; no event loop runs yet.
    keyring.write(kKeyringPassword);
    keyring.waitForBytesWritten(5000);
    keyring.closeWriteChannel();
    // Ready once the daemon owns the store's name on our bus.
    QDBusConnection probe = QDBusConnection::connectToBus(address, "secret-store-probe");
    bool owned = false;
    for (int i = 0; i < 250 && !owned; ++i) {
        owned = probe.interface()->isServiceRegistered("org.freedesktop.secrets");
        if (!owned) QThread::msleep(20);
    }
    QDBusConnection::disconnectFromBus("secret-store-probe");
    if (!owned) std::fprintf(stderr, "%s\n", keyring.readAll().constData());
    return owned;
}

}  // namespace quillet::testing

int main(int argc, char** argv) {
    using quillet::testing::SecretStoreEnv;
    // Everything a store could touch lives in the scratch folder, before any bus is reached.
    auto* env = new SecretStoreEnv;
    const QString h = env->home.path();
    for (const char* d : {"/data", "/config", "/cache", "/runtime"}) QDir().mkpath(h + d);
    QFile::setPermissions(h + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (h + "/runtime").toUtf8());
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                          "KDE_SESSION_VERSION", "GNOME_KEYRING_CONTROL"}) {
        qunsetenv(v);
    }
    env->withKeyring = qEnvironmentVariable("QUILLET_SECRET_STORE_RUN") != "absent";

#ifdef QUILLET_SECRET_STORE_WIDGETS
    // The shell's windows on the same private store (never a display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery lists the tests without needing the daemons.
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= QString(argv[i]).startsWith("--gtest_list_tests");
    if (!listing) {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty() ||
            (env->withKeyring &&
             QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())) {
            std::fprintf(stderr, "dbus-daemon or gnome-keyring-daemon missing\n");
            return 1;
        }
        if (!env->startBus() || (env->withKeyring && !env->startKeyring())) {
            std::fprintf(stderr, "the private bus or keyring did not come up\n");
            return 1;
        }
        // The keyring run meets its bus from the start; the absent run sets it itself, after
        // trying without any bus.
        if (env->withKeyring) qputenv("DBUS_SESSION_BUS_ADDRESS", env->address.toUtf8());
    }
    quillet::testing::gSecretStoreEnv = env;
    const int result = RUN_ALL_TESTS();
    delete env;
    return result;
}
