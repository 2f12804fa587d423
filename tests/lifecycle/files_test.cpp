// The program folder rule for a read-only installation: the per-user folder is filled from the
// installation without ever hiding or replacing the user's own schedule.
#include "lifecycle/files.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "data/table_files.h"

namespace fs = std::filesystem;

namespace quillet::lifecycle {
namespace {

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs check in a child process that cannot write the installation folder: as an ordinary
// user when the tests run as root (root writes into read-only folders), as ourselves
// otherwise. True when the child's checks held.
bool InChildWithoutWriteRights(const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class PerUserFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("quillet-files-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        install = root / "install";
        home = root / "home";
        fs::create_directories(install / "vqdown");
        fs::create_directories(home / "Quillet");
        ASSERT_TRUE(WriteEmptyTableFile(install / "field_load.cds"));
        ASSERT_TRUE(WriteEmptyTableFile(install / "user.cds"));
        std::ofstream(install / "vq.wav", std::ios::binary) << "RIFF";
        std::ofstream(install / "vq.ini", std::ios::binary) << "[vq]\r\nissound=1\r\n";
        std::ofstream(install / "vqdown" / "版本.txt", std::ios::binary) << "1\r\n";
        // The installation is read-only; the user's folders belong to the user.
        fs::permissions(root, fs::perms::all);
        fs::permissions(home, fs::perms::all);
        fs::permissions(home / "Quillet", fs::perms::all);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::permissions(install, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
    void MakeInstallReadOnly() {
        for (const auto& item : fs::recursive_directory_iterator(install))
            fs::permissions(item.path(), item.is_directory() ? fs::perms(0555) : fs::perms(0444));
        fs::permissions(install, fs::perms(0555));
    }
    // A schedule with one record, as the user's own file.
    static void WriteUserSchedule(const fs::path& file) {
        ScheduleTable t;
        t.append();
        t.setText(Field::Subject, "我的记录");
        t.setText(Field::Key, "我的记录-key");
        t.post();
        ASSERT_TRUE(WriteTableFile(file, t));
        fs::permissions(file, fs::perms(0666));
    }

    fs::path root, install, home;
};

TEST_F(PerUserFolder, MissingInstallationFilesAreCopiedAndTheUsersOwnAreKept) {
    const fs::path data = home / "Quillet";
    WriteUserSchedule(data / "user.cds");
    const std::string own = Bytes(data / "user.cds");
    std::ofstream(data / "vq.ini", std::ios::binary) << "[vq]\r\nissound=0\r\n";
    fs::permissions(data / "vq.ini", fs::perms(0666));
    MakeInstallReadOnly();

    EXPECT_TRUE(InChildWithoutWriteRights([&] {
        const ProgramFolders f = ResolveProgramFolders(install);
        return f.perUser && f.error.empty() && f.dataFolder == data && f.exeFolder == install &&
               fs::exists(data / "field_load.cds") && fs::exists(data / "vq.wav") &&
               fs::exists(data / "vqdown" / "版本.txt") && Bytes(data / "user.cds") == own &&
               Bytes(data / "vq.ini") == "[vq]\r\nissound=0\r\n";
    }));
}

TEST_F(PerUserFolder, ABackupWithoutUserFileIsNotHiddenBehindTheEmptyShippedTable) {
    // user.cds was lost; its backup holds the records. Start-up must open the backup, so the
    // installation's empty user.cds may not be put in front of it (the first close would
    // then write that empty table over the backup).
    const fs::path data = home / "Quillet";
    WriteUserSchedule(data / "user_bak.cds");
    MakeInstallReadOnly();

    EXPECT_TRUE(InChildWithoutWriteRights([&] {
        const ProgramFolders f = ResolveProgramFolders(install);
        if (!f.perUser || !f.error.empty() || fs::exists(data / "user.cds")) return false;
        ScheduleTable table;
        const OpenResult opened = OpenScheduleAtStartup(table, TableFiles(data), SystemClock{});
        return opened.outcome == OpenOutcome::OpenedBackup && table.recordCount() == 1;
    }));
}

TEST_F(PerUserFolder, TheFirstMoveTakesScheduleBackupAndSettingsAlongAndSaysWhere) {
    const fs::path data = home / "Quillet";
    WriteUserSchedule(install / "user.cds");
    WriteUserSchedule(install / "user_bak.cds");
    std::ofstream(install / "vq.ini", std::ios::binary) << "[vq]\r\nissound=1\r\n";
    const std::string schedule = Bytes(install / "user.cds");
    MakeInstallReadOnly();

    EXPECT_TRUE(InChildWithoutWriteRights([&] {
        const ProgramFolders f = ResolveProgramFolders(install);
        const std::string said = MovedFolderMessage(f);
        const bool first =
            f.movedNow && Bytes(data / "user.cds") == schedule &&
            Bytes(data / "user_bak.cds") == schedule &&
            Bytes(data / "vq.ini") == "[vq]\r\nissound=1\r\n" &&
            f.copied == std::vector<std::string>{"user.cds", "user_bak.cds", "vq.ini"} &&
            said.find(data.string()) != std::string::npos &&
            said.find(install.string()) != std::string::npos &&
            said.find("vq.ini") != std::string::npos;
        // The user's own settings from then on are never replaced, and nothing is said again.
        std::ofstream(data / "vq.ini", std::ios::binary | std::ios::trunc) << "[vq]\r\n";
        const ProgramFolders again = ResolveProgramFolders(install);
        return first && !again.movedNow && again.copied.empty() &&
               Bytes(data / "vq.ini") == "[vq]\r\n";
    }));
}

TEST_F(PerUserFolder, AFirstStartGetsTheShippedEmptySchedule) {
    const fs::path data = home / "Quillet";
    MakeInstallReadOnly();
    EXPECT_TRUE(InChildWithoutWriteRights([&] {
        const ProgramFolders f = ResolveProgramFolders(install);
        ScheduleTable table;
        // The installation's settings come along: the first start has "声音提醒" ticked.
        return f.perUser &&
               OpenScheduleAtStartup(table, TableFiles(data), SystemClock{}).outcome ==
                   OpenOutcome::Opened &&
               Bytes(data / "vq.ini") == "[vq]\r\nissound=1\r\n";
    }));
}

TEST_F(PerUserFolder, ASharedInstallationIsNeverWrittenEvenWhenItCouldBe) {
    // Installed for all users: root may write /usr, but the package's files must stay as they
    // came, and root's schedule belongs in root's own folder like everyone's.
    std::ofstream(install / "installed-for-all-users") << "shared\n";
    const std::string shipped = Bytes(install / "user.cds");
    const fs::path data = home / "Quillet";
    // Not even a probe file is made and removed there to see whether it could be written.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, install.c_str(), IN_CREATE | IN_DELETE | IN_MODIFY), 0);
    const ProgramFolders f = ResolveProgramFolders(install);
    char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the installation folder was written";
    ::close(watch);
    EXPECT_TRUE(f.perUser);
    EXPECT_TRUE(f.movedNow);
    EXPECT_EQ(f.dataFolder, data);
    EXPECT_EQ(Bytes(data / "user.cds"), shipped);
    EXPECT_EQ(Bytes(data / "vq.ini"), "[vq]\r\nissound=1\r\n");
    EXPECT_TRUE(fs::exists(data / "field_load.cds"));
    EXPECT_NE(MovedFolderMessage(f).find("所有用户"), std::string::npos);
    EXPECT_FALSE(fs::exists(data / "installed-for-all-users"));
}

TEST_F(PerUserFolder, TheShippedLunarListAndHolidaysAreReadFromTheInstallationUnlessTheUserHasOwn) {
    // A package update must reach every user: these are read where they are installed.
    const fs::path data = home / "Quillet";
    const fs::path lunar = fs::path("vqdown") / "RL.txt";
    const fs::path holidays = fs::path("vqdown") / "holidays";
    std::ofstream(install / lunar, std::ios::binary) << "shipped list\r\n";
    fs::create_directories(install / holidays);
    std::ofstream(install / holidays / "2027.json", std::ios::binary) << "{}";
    // What an earlier version left: a copy of the shipped list, taken for the user's own.
    fs::create_directories(data / "vqdown");
    std::ofstream(data / lunar, std::ios::binary) << "shipped list\r\n";
    fs::permissions(data / "vqdown", fs::perms::all);
    fs::permissions(data / lunar, fs::perms(0666));
    MakeInstallReadOnly();

    EXPECT_TRUE(InChildWithoutWriteRights([&] {
        const ProgramFolders f = ResolveProgramFolders(install);
        const bool inPlace = f.perUser && fs::exists(data / "vqdown" / "版本.txt") &&
                             !fs::exists(data / lunar) && !fs::exists(data / holidays) &&
                             ShippedFile(data, install, lunar) == install / lunar &&
                             ShippedFile(data, install, holidays) == install / holidays;
        // A list of the user's own is read in place of the installation's, and kept.
        std::ofstream(data / lunar, std::ios::binary) << "my own list\r\n";
        const ProgramFolders again = ResolveProgramFolders(install);
        return inPlace && again.error.empty() && Bytes(data / lunar) == "my own list\r\n" &&
               ShippedFile(data, install, lunar) == data / lunar;
    }));
    // A writable program folder of its own is both.
    EXPECT_EQ(ShippedFile(install, install, lunar), install / lunar);
}

}  // namespace
}  // namespace quillet::lifecycle
