// The "日历同步" page end to end: the real QtKeychain store on a private gnome-keyring
// (tests/platform/secret_store_main.cpp starts it), the real sync service and a real Radicale
// server on a loopback port. The password typed on the page reaches the keyring and the server,
// and no plain file of HOME or of the program folder ever holds it; a server that goes away is
// said once and the sync picks up again when it is back.
#include <QTest>

#include "platform/secret_store.h"
#include "shell/sync_control.h"
#include "shell/sync_section.h"
#include "tests/platform/secret_store_env.h"
#include "tests/shell/shell_fixture.h"
#include "tests/sync/caldav_server.h"

namespace quillet::shell {
namespace {

using sync::testing::CalDavServer;
using sync::testing::kPassword;
using sync::testing::kUser;

class SyncEndToEnd : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        fake.services().secrets = store.get();
        serverFolder = dir.parent_path() / (dir.filename().string() + "-radicale");
    }
    void TearDown() override {
        ShellTest::TearDown();
        fs::remove_all(serverFolder);
    }
    SyncSection& section() { return *main().syncSection(); }
    SyncControl& control() { return *main().syncControl(); }
    void type(QLineEdit* edit, const std::string& text) {
        edit->setText(QString::fromStdString(text));
        emit edit->editingFinished();
    }
    bool waitIdle() {
        return QTest::qWaitFor([&] { return !control().running(); }, 60000);
    }
    size_t infosWith(const std::string& text) const {
        size_t n = 0;
        for (const std::string& t : infos()) n += t.find(text) != std::string::npos;
        return n;
    }
    static std::vector<std::string> FilesHolding(const fs::path& folder, const std::string& text) {
        std::vector<std::string> found;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && Read(it->path()).find(text) != std::string::npos)
                found.push_back(it->path().string());
        return found;
    }
    void restart() {
        main().exitCommand();
        shell.reset();
        state.reset();
        Start();
    }

    std::unique_ptr<SecretStore> store = MakeKeychainSecretStore();
    fs::path serverFolder;
};

TEST_F(SyncEndToEnd, ThePagesPasswordGoesToTheKeyringAndTheServerAndNowhereElse) {
    // The server's own folder (its user file holds the password) lies outside the program
    // folder.
    CalDavServer server(serverFolder);
    const std::string why = server.start();
    if (!why.empty()) {
        if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << why;
        GTEST_SKIP() << why;
    }
    Start();
    type(section().serverEdit(), server.serverUrl());
    type(section().userEdit(), kUser);
    type(section().passwordEdit(), kPassword);
    const auto stored = [&] {
        return WaitForSecret(
            [&](SecretStore::Done done) { store->read(server.serverUrl(), kUser, done); });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().secret == kPassword; }, 10000));

    // The calendars come from the server's discovery.
    section().findButton()->click();
    QComboBox* box = section().calendarBox();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->count() > 0; }, 60000)) << infos().size();
    const int at = box->findData(QString::fromStdString(server.calendarUrl()));
    ASSERT_GE(at, 0);
    box->setCurrentIndex(at);
    emit box->activated(at);
    section().onBox()->setChecked(true);
    ASSERT_TRUE(section().onBox()->isChecked());

    // "立即同步" sends the new record.
    addOneOff("同步到服务器的会议", EncodeDate(2026, 3, 12));
    ASSERT_EQ(main().saveSchedule(), "");
    section().syncNowButton()->click();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(infosWith("日历同步完成"), 1u) << (infos().empty() ? "" : infos().back());
    EXPECT_EQ(server.storedEvents(), 1);

    // The next run finds the password in the keyring: no question.
    restart();
    control().firstRound().stop();
    control().tick();
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(fake.dialogs.passwordTexts().empty());
    EXPECT_EQ(infosWith("日历同步失败"), 0u);

    // The server goes away: said once over two rounds, the table as it was; back, it syncs.
    server.stop();
    const size_t before = infos().size();
    const std::string table = Read(dir / "user.cds");
    for (int round = 0; round < 2; ++round) {
        control().tick();
        ASSERT_TRUE(waitIdle());
    }
    EXPECT_EQ(infos().size(), before + 1);
    EXPECT_EQ(infosWith("日历同步失败"), 1u);
    EXPECT_NE(fake.tray.toolTip.find("日历同步失败"), std::string::npos);
    EXPECT_EQ(Read(dir / "user.cds"), table);
    ASSERT_EQ(server.start(), "");
    control().tick();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(fake.tray.toolTip, std::string(kTrayTip));
    main().exitCommand();

    // The password is in no plain file: not in the program folder (vq.ini, the sync state),
    // not in HOME (the keyring keeps it encrypted).
    EXPECT_TRUE(FilesHolding(dir, kPassword).empty()) << FilesHolding(dir, kPassword).front();
    const fs::path home = testing::gSecretStoreEnv->home.path().toStdString();
    EXPECT_TRUE(FilesHolding(home, kPassword).empty()) << FilesHolding(home, kPassword).front();
}

}  // namespace
}  // namespace quillet::shell
