// A saving process killed at random moments never leaves a broken file behind: the table file
// and the settings file always hold the old or the new contents.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "core/helpers.h"
#include "data/table_files.h"
#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

ScheduleTable Records(int n, const std::string& tag) {
    ScheduleTable t;
    for (int i = 0; i < n; ++i) {
        t.append();
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, tag + std::to_string(i));
        t.setText(Field::Content, "内容 " + std::string(200, static_cast<char>('a' + i % 26)));
        t.setDate(Field::StartDate, EncodeDate(2024, 1, 1) + i);
        t.setDate(Field::EndDate, EncodeDate(2024, 1, 1) + i);
        t.setDate(Field::Time, EncodeTime(12, 0, 0));
        t.setText(Field::Key, MakeRecordKey(tag + std::to_string(i), i));
        t.post();
    }
    return t;
}

TEST(CrashSafety, KilledSavesLeaveEitherTheOldOrTheNewFile) {
    testing::TempFolder dir;
    const fs::path table = dir / "user.cds";
    const fs::path ini = dir / "vq.ini";
    const ScheduleTable a = Records(300, "old"), b = Records(450, "new");
    const std::string iniA = "[vq]\r\nskiptime=10\r\n" + std::string(20000, ';') + "\r\n";
    const std::string iniB = "[vq]\r\nskiptime=20\r\n" + std::string(30000, '#') + "\r\n";
    ASSERT_TRUE(WriteTableFile(table, a));
    ASSERT_TRUE(WriteFileAtomically(ini, iniA));
    const auto recordsA = a.records(), recordsB = b.records();

    std::mt19937 random(20240305);
    std::uniform_int_distribution<int> delayUs(0, 6000);
    int interrupted = 0;
    constexpr int kKills = 220;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (unsigned k = 0;; ++k) {
                WriteTableFile(table, k % 2 ? a : b);
                WriteFileAtomically(ini, k % 2 ? iniA : iniB);
            }
        }
        usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        interrupted += fs::exists(TempPathFor(table)) || fs::exists(TempPathFor(ini));

        std::vector<ScheduleRecord> records;
        const FileResult r = LoadTableFile(table, records);
        ASSERT_TRUE(r) << "after kill " << kill << ": " << r.message;
        ASSERT_TRUE(records == recordsA || records == recordsB) << "after kill " << kill;
        const std::string iniBytes = testing::ReadBytes(ini);
        ASSERT_TRUE(iniBytes == iniA || iniBytes == iniB) << "after kill " << kill;
    }
    RecordProperty("interrupted_writes", interrupted);
    // The kills must have hit writes in progress for the check to mean anything.
    EXPECT_GT(interrupted, kKills / 10);
}

// The two states a save of changed records goes back and forth between: a few records edited
// (their subjects and the days their windows were made with), records appended or deleted.
void MakeState(ScheduleTable& t, bool second) {
    for (size_t i = 3; i < 300; i += 11) {
        t.moveTo(i);
        t.setText(Field::Subject, (second ? "second " : "first ") + std::to_string(i));
        t.keepMadeDays(second ? MadeDays{5, 9} : MadeDays{1, 1});
    }
    while (!second && t.recordCount() > 300) {
        t.last();
        t.deleteRecord();
    }
    for (int i = 0; second && t.recordCount() < 330; ++i) {
        t.append();
        t.setText(Field::Subject, "appended " + std::to_string(i));
        t.setText(Field::Key, MakeRecordKey("appended", i));
        t.post();
    }
}

TEST(CrashSafety, KilledSavesOfChangedRecordsLeaveEitherTheOldOrTheNewTable) {
    testing::TempFolder dir;
    const TableFiles files(dir.path());
    ScheduleTable base = Records(300, "rec");
    MakeState(base, false);
    const auto first = base.records();
    MakeState(base, true);
    const auto second = base.records();
    ASSERT_TRUE(WriteTableFile(files.user(), base));
    fs::path journal = files.user();
    journal += "-journal";

    std::mt19937 random(20241224);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    int interrupted = 0;
    constexpr int kKills = 150;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ScheduleTable table;
            const FakeClock clock(EncodeDate(2024, 6, 1));
            if (!OpenScheduleAtStartup(table, files, clock).ok()) _exit(3);
            for (bool toSecond = table.recordCount() == 300;; toSecond = !toSecond) {
                MakeState(table, toSecond);
                if (!SaveDirect(table, files)) _exit(4);
            }
        }
        usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saves failed: " << WEXITSTATUS(status);
        interrupted += fs::exists(journal);

        std::vector<ScheduleRecord> records;
        const FileResult r = LoadTableFile(files.user(), records);
        ASSERT_TRUE(r) << "after kill " << kill << ": " << r.message;
        ASSERT_TRUE(records == first || records == second) << "after kill " << kill;
        ASSERT_FALSE(fs::exists(journal)) << "the interrupted save was not played back";
        ASSERT_TRUE(CheckTableFile(files.user()));
    }
    RecordProperty("interrupted_writes", interrupted);
    EXPECT_GT(interrupted, kKills / 10);
}

}  // namespace
}  // namespace quillet
