// vqcal sync takes the password from the desktop's secret store: a private gnome-keyring on a
// private bus (set up by tests/platform/secret_store_main.cpp), a real Radicale, and vqcal run
// with nothing on its standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "data/table_files.h"
#include "platform/secret_store.h"
#include "tests/exchange/kinds_fixture.h"
#include "tests/sync/caldav_server.h"

namespace fs = std::filesystem;

namespace quillet::sync::testing {
namespace {

struct Ran {
    int status = -1;
    std::string output;
};

Ran Vqcal(const fs::path& table, const std::string& url, const fs::path& scratch) {
    const fs::path log = scratch / "vqcal.log";
    const std::string cmd = std::string("timeout -k 5 120 '") + VQCAL_PATH + "' sync '" +
                            table.string() + "' '" + url + "' </dev/null >'" + log.string() +
                            "' 2>&1";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(log);
    Ran r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

SecretAnswer Keep(const std::string& server, const std::string& secret) {
    const std::unique_ptr<SecretStore> store = MakeKeychainSecretStore();
    return WaitForSecret(
        [&](SecretStore::Done done) { store->write(server, kUser, secret, std::move(done)); });
}

TEST(VqcalKeyring, ThePasswordComesFromTheSecretStore) {
    const fs::path scratch =
        fs::temp_directory_path() / ("quillet-vqcal-keyring-" + std::to_string(getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "folder");
    CalDavServer server(scratch / "server");
    if (const std::string why = server.start(); !why.empty()) {
        if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << why;
        GTEST_SKIP() << why;
    }
    ScheduleTable table;
    std::vector<ScheduleRecord> records;
    for (int i = 0; i < 3; ++i) {
        records.push_back(quillet::testing::Make("钥匙" + std::to_string(i),
                                                 quillet::testing::Day(2027, 2, 1) + i,
                                                 quillet::testing::Day(2027, 2, 1) + i, "", ""));
        records.back().setText(Field::Key,
                               MakeRecordKey(records.back().text(Field::Subject), 100 + i));
    }
    table.assign(records);
    ASSERT_TRUE(WriteTableFile(scratch / "folder/user.cds", table).ok);
    const std::string calendar = server.calendarUrl();  // the store's name for it: no user part
    const std::string url = "http://alice@" + calendar.substr(7);

    // Nothing kept and nothing on standard input: no password, nothing changed.
    Ran r = Vqcal(scratch / "folder/user.cds", url, scratch);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(server.storedEvents(), 0);

    ASSERT_EQ(Keep(calendar, "not the password").status, SecretAnswer::Status::Ok);
    r = Vqcal(scratch / "folder/user.cds", url, scratch);
    EXPECT_EQ(r.status, 3) << r.output;  // refused by the server
    EXPECT_EQ(server.storedEvents(), 0);

    ASSERT_EQ(Keep(calendar, kPassword).status, SecretAnswer::Status::Ok);
    r = Vqcal(scratch / "folder/user.cds", url, scratch);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("发送 3"), std::string::npos) << r.output;
    EXPECT_EQ(server.storedEvents(), 3);
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace quillet::sync::testing
