// The per-user key store file and its autostart mirror, always in a temporary folder.
#include "platform/file_key_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quillet {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    QFile f(QString::fromStdString(p.string()));
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll().toStdString();
}

class FileKeyStoreTest : public ::testing::Test {
  protected:
    std::filesystem::path root() const { return dir_.path().toStdString(); }
    std::filesystem::path storeFile() const { return root() / "config" / "Quillet" / "keys.json"; }
    std::filesystem::path autostartDir() const { return root() / "config" / "autostart"; }
    FileKeyStore makeStore() const { return FileKeyStore(storeFile(), autostartDir()); }

    QTemporaryDir dir_;
};

TEST_F(FileKeyStoreTest, ValuesSurviveANewStoreAndFollowTheWriteRule) {
    {
        FileKeyStore store = makeStore();
        EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, kAutorunKey, kAutorunValue), "");
        EXPECT_EQ(RegistryWriteValue(store, "HKEY_CURRENT_USER", "Software\\Q", "名字", "值 一"),
                  KeyWriteResult::Written);
        EXPECT_EQ(RegistryWriteValue(store, "HKEY_CURRENT_USER", "Software\\Q", "名字", " 值 一 "),
                  KeyWriteResult::Unchanged);
    }
    FileKeyStore again = makeStore();
    EXPECT_EQ(RegistryReadValue(again, "HKEY_CURRENT_USER", "software\\q", "名字"), "值 一");
    EXPECT_EQ(RegistryReadValue(again, "HKEY_LOCAL_MACHINE", "Software\\Q", "名字"), "");
    EXPECT_EQ(RegistryReadValue(again, "HKEY_current_user", "Software\\Q", "名字"), "");
}

TEST_F(FileKeyStoreTest, AutorunOnWritesTheAutostartEntryAndOffRemovesIt) {
    FileKeyStore store = makeStore();
    const std::string quoted = "\"/opt/my apps/vq\"";
    ASSERT_EQ(RegistryWriteValue(store, kAutorunRoot, kAutorunKey, kAutorunValue, quoted),
              KeyWriteResult::Written);
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, kAutorunKey, kAutorunValue), quoted);
    const std::string entry = ReadAll(autostartDir() / "quillet.desktop");
    EXPECT_NE(entry.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/my apps/vq\"\n"), std::string::npos) << entry;
    // Skipped by the desktop once that program is gone.
    EXPECT_NE(entry.find("\nTryExec=/opt/my apps/vq\n"), std::string::npos) << entry;

    ASSERT_EQ(RegistryWriteValue(store, kAutorunRoot, kAutorunKey, kAutorunValue, ""),
              KeyWriteResult::Written);
    EXPECT_FALSE(std::filesystem::exists(autostartDir() / "quillet.desktop"));
    // Off leaves the value in place, empty.
    EXPECT_TRUE(store.keyExists(RootKey::LocalMachine, kAutorunKey));
    EXPECT_EQ(store.value(RootKey::LocalMachine, kAutorunKey, kAutorunValue), "");
}

TEST_F(FileKeyStoreTest, OtherValuesNeverTouchTheAutostartEntry) {
    FileKeyStore store = makeStore();
    RegistryWriteValue(store, "HKEY_CURRENT_USER", kAutorunKey, kAutorunValue, "\"/x/vq\"");
    RegistryWriteValue(store, kAutorunRoot, kAutorunKey, "other", "\"/x/vq\"");
    EXPECT_FALSE(std::filesystem::exists(autostartDir()));
}

TEST_F(FileKeyStoreTest, DamagedStoreIsKeptAsideBeforeTheNextWrite) {
    std::filesystem::create_directories(storeFile().parent_path());
    {
        QFile f(QString::fromStdString(storeFile().string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{ not json");
    }
    FileKeyStore store = makeStore();
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, kAutorunKey, kAutorunValue), "");
    EXPECT_EQ(RegistryWriteValue(store, kAutorunRoot, kAutorunKey, kAutorunValue, "\"/x/vq\""),
              KeyWriteResult::Written);
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, kAutorunKey, kAutorunValue), "\"/x/vq\"");
    const QStringList aside = QDir(QString::fromStdString(storeFile().parent_path().string()))
                                  .entryList({"keys.json.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ReadAll(storeFile().parent_path() / aside.front().toStdString()), "{ not json");
}

TEST_F(FileKeyStoreTest, UnwritableFolderFailsWithoutLosingTheOldValue) {
    FileKeyStore store = makeStore();
    ASSERT_EQ(RegistryWriteValue(store, kAutorunRoot, "Software\\Q", "v", "old"),
              KeyWriteResult::Written);
    const auto folder = storeFile().parent_path();
    std::filesystem::permissions(
        folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (QFile(QString::fromStdString((folder / "probe").string())).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_EQ(RegistryWriteValue(store, kAutorunRoot, "Software\\Q", "v", "new"),
              KeyWriteResult::Failed);
    EXPECT_FALSE(store.lastError().empty());
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, "Software\\Q", "v"), "old");
}

TEST(DesktopEntryTest, ExecArgumentIsQuotedAndEscaped) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/opt/q/vq", R"("/opt/q/vq")"},
        {"/home/a b/vq", R"("/home/a b/vq")"},
        {"/x/100%/vq", R"("/x/100%%/vq")"},
        {"/x/$HOME/vq", R"("/x/\\$HOME/vq")"},
        {"/x/`id`/vq", R"("/x/\\`id\\`/vq")"},
        {"/x/\"q\"/vq", R"("/x/\\"q\\"/vq")"},
        {"/x/back\\slash/vq", R"("/x/back\\\\slash/vq")"},
        {"/x/日程/vq", R"("/x/日程/vq")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArgument(c.path), std::string(c.exec)) << c.path;
    EXPECT_EQ(DesktopExecArgument("/x/line\nbreak"), std::nullopt);
    EXPECT_EQ(AutostartDesktopEntry("/x/tab\there"), std::nullopt);
}

TEST(DesktopEntryTest, AutorunValueLosesItsQuotes) {
    EXPECT_EQ(AutorunPathOfValue("\"/opt/q/vq\""), "/opt/q/vq");
    EXPECT_EQ(AutorunPathOfValue("  \"/opt/q/vq\" "), "/opt/q/vq");
    EXPECT_EQ(AutorunPathOfValue("/opt/q/vq"), "/opt/q/vq");
    EXPECT_EQ(AutorunPathOfValue("   "), "");
}

}  // namespace
}  // namespace quillet
