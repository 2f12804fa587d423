// The QtKeychain secret store against a real gnome-keyring on a private bus, and against a bus
// where no store runs (see secret_store_main.cpp for the two runs).
#include "platform/secret_store.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QDirIterator>
#include <QFile>
#include <string>
#include <vector>

#include "tests/platform/secret_store_env.h"

namespace quillet {
namespace {

using Status = SecretAnswer::Status;

// A secret store that takes every call and never answers, as a hung daemon (or one the bus is
// still starting) does.
class SilentStore final : public QDBusVirtualObject {
  public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
};

// Runs one job; also checks that its answer never comes from inside the call.
SecretAnswer RunJob(const std::function<void(SecretStore::Done)>& job) {
    bool insideCall = true;
    bool answeredInside = false;
    SecretAnswer answer = WaitForSecret([&](SecretStore::Done done) {
        job([&, done](SecretAnswer a) {
            answeredInside = insideCall;
            done(std::move(a));
        });
        insideCall = false;
    });
    EXPECT_FALSE(answeredInside) << "the answer came from inside the call";
    return answer;
}

// Every file under the private HOME whose bytes hold `needle`.
std::vector<QString> FilesHolding(const QByteArray& needle) {
    std::vector<QString> found;
    QDirIterator it(testing::gSecretStoreEnv->home.path(), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(needle))
            found.push_back(f.fileName());
    }
    return found;
}

TEST(KeyringStore, PasswordsWrittenReadAndDeletedPerServerAndUser) {
    auto store = MakeKeychainSecretStore();
    struct Entry {
        std::string server, user, secret;
    };
    const std::vector<Entry> entries = {
        {"https://dav.example.org/", "alice", "pässwörd 密码 ;'\"\\"},
        {"https://dav.example.org/", "bob", "bob-secret"},
        {"http://127.0.0.1:5232/", "alice", "loopback-secret"},
    };
    for (const Entry& e : entries) {
        SecretAnswer w = RunJob([&](auto done) { store->write(e.server, e.user, e.secret, done); });
        ASSERT_EQ(w.status, Status::Ok) << w.message;
    }
    for (const Entry& e : entries) {
        SecretAnswer r = RunJob([&](auto done) { store->read(e.server, e.user, done); });
        ASSERT_EQ(r.status, Status::Ok) << r.message;
        EXPECT_EQ(r.secret, e.secret) << e.server << " " << e.user;
    }
    // A second write replaces the password; a delete leaves the other pairs alone.
    ASSERT_EQ(RunJob([&](auto d) { store->write(entries[1].server, "bob", "new", d); }).status,
              Status::Ok);
    EXPECT_EQ(RunJob([&](auto d) { store->read(entries[1].server, "bob", d); }).secret, "new");
    ASSERT_EQ(RunJob([&](auto d) { store->remove(entries[0].server, "alice", d); }).status,
              Status::Ok);
    EXPECT_EQ(RunJob([&](auto d) { store->read(entries[0].server, "alice", d); }).status,
              Status::NotFound);
    EXPECT_EQ(RunJob([&](auto d) { store->read(entries[2].server, "alice", d); }).secret,
              "loopback-secret");
    EXPECT_EQ(RunJob([&](auto d) { store->read("https://other.example/", "alice", d); }).status,
              Status::NotFound);
    // The keyring keeps its passwords encrypted: no file under HOME holds one in the clear.
    for (const char* secret : {"loopback-secret", "pässwörd 密码"}) {
        EXPECT_TRUE(FilesHolding(secret).empty()) << FilesHolding(secret).front().toStdString();
    }
}

TEST(AbsentStore, SaysNoStoreWithoutBusWithoutStoreAndForAStoreThatNeverAnswers) {
    auto store = MakeKeychainSecretStore();
    // No session bus at all: answered without trying one.
    SecretAnswer none =
        RunJob([&](auto done) { store->read("https://dav.example.org/", "a", done); });
    EXPECT_EQ(none.status, Status::NoStore);
    EXPECT_FALSE(none.message.empty());
    // A bus on which nobody keeps secrets: the store's own answer, not the bound's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", testing::gSecretStoreEnv->address.toUtf8());
    for (int op = 0; op < 2; ++op) {
        SecretAnswer a = RunJob([&](auto done) {
            if (op == 0)
                store->read("https://dav.example.org/", "a", done);
            else
                store->write("https://dav.example.org/", "a", "never-stored", done);
        });
        EXPECT_EQ(a.status, Status::NoStore) << a.message;
        EXPECT_NE(a.message, "密钥存储没有回答。");
    }
    EXPECT_TRUE(FilesHolding("never-stored").empty());

    // A store that never answers is answered by the bound (the bus itself would give up only
    // after its 25 seconds, with another message).
    QDBusConnection silent =
        QDBusConnection::connectToBus(testing::gSecretStoreEnv->address, "silent-store");
    SilentStore hung;
    ASSERT_TRUE(silent.registerVirtualObject("/", &hung, QDBusConnection::SubPath));
    ASSERT_TRUE(silent.registerService("org.freedesktop.secrets"));
    auto bounded = MakeKeychainSecretStore(300);
    SecretAnswer a =
        RunJob([&](auto done) { bounded->read("https://dav.example.org/", "a", done); });
    EXPECT_EQ(a.status, Status::NoStore);
    EXPECT_EQ(a.message, "密钥存储没有回答。");
    silent.unregisterService("org.freedesktop.secrets");
    QDBusConnection::disconnectFromBus("silent-store");
}

}  // namespace
}  // namespace quillet
