// The program killed or signalled at random moments after an add in the editor: the record is
// in user.cds after every restart. SIGTERM and SIGHUP end it as the exit command does, with
// the table and vq.ini written. Real processes (the end harness), real signals, real files.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <filesystem>
#include <random>
#include <set>
#include <string>

#include "core/gb18030.h"
#include "data/table_files.h"
#include "shell_fixture.h"

namespace fs = std::filesystem;

namespace quillet::shell {
namespace {

class EndTest : public ShellTest {
  protected:
    // Starts the harness and waits for its first line on stdout (its readiness).
    std::string startHarness(QProcess& p, const QStringList& args) {
        p.setProgram(QStringLiteral(QUILLET_END_HARNESS));
        p.setArguments(QStringList{QString::fromStdString(dir.string())} + args);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start();
        EXPECT_TRUE(p.waitForStarted(10000));
        while (!p.canReadLine() && p.state() == QProcess::Running) p.waitForReadyRead(10000);
        return p.readLine().trimmed().toStdString();
    }
    std::vector<std::string> subjectsInUserFile() {
        std::vector<ScheduleRecord> records;
        EXPECT_TRUE(LoadTableFile(dir / "user.cds", records));
        std::vector<std::string> out;
        for (const ScheduleRecord& r : records) out.push_back(r.text(Field::Subject));
        return out;
    }
};

TEST_F(EndTest, AnAddSurvivesKillTermAndHangUpAtAnyMomentAfterIt) {
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMs(0, 150);
    const int kSignals[] = {SIGKILL, SIGTERM, SIGHUP};
    constexpr int kRuns = 30;
    std::vector<std::string> added;
    int lost = 0;
    for (int run = 0; run < kRuns; ++run) {
        const int signal = kSignals[run % 3];
        const std::string subject = "record" + std::to_string(run);
        QProcess p;
        const std::string line = startHarness(p, {"add", QString::fromStdString(subject)});
        ASSERT_EQ(line, "added " + std::to_string(run + 1))
            << "run " << run << ": " << p.readAllStandardError().toStdString();
        added.push_back(subject);
        // The moment of the kill: anywhere from at once to well into the next scan's wait.
        ::usleep(static_cast<useconds_t>(delayMs(random)) * 1000);
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(10000));
        if (signal == SIGKILL) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        } else {
            // Handled as the exit command: a normal end.
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "run " << run;
            EXPECT_EQ(p.exitCode(), 0) << "run " << run;
        }

        // Restart, then look into user.cds.
        QProcess check;
        ASSERT_EQ(startHarness(check, {"check"}), "started");
        ASSERT_TRUE(check.waitForFinished(10000));
        EXPECT_EQ(check.exitCode(), 0);
        const auto stored = subjectsInUserFile();
        for (const std::string& s : added)
            if (std::find(stored.begin(), stored.end(), s) == stored.end()) ++lost;
        ASSERT_EQ(lost, 0) << "after run " << run << " (signal " << signal << ")";
    }
    RecordProperty("runs", kRuns);
    RecordProperty("records_lost", lost);
}

// A stale table large enough that its roll forward at start-up is saved on a worker thread,
// killed or ended while that save is on its way: user.cds holds every record, all as they were
// or all rolled, never a mixture; an end by SIGTERM waits for the save, then has all rolled.
TEST_F(EndTest, ARollSavedOffTheWindowsThreadIsWholeAfterAKillOrTerm) {
    const DateValue stale = DateOf(SystemClock().now()) - 3;
    ScheduleTable daily;
    for (int i = 0; i < 1500; ++i) {
        daily.append();
        daily.setText(Field::Active, "√");
        daily.setText(Field::Subject, "每天" + std::to_string(i));
        daily.setDate(Field::StartDate, stale);
        daily.setDate(Field::EndDate, stale);
        daily.setDate(Field::Time, EncodeTime(23, 59, 0));
        daily.setText(Field::Daily, "√");
        daily.setText(Field::Key, "k" + std::to_string(i));
        daily.post();
    }
    std::mt19937 random(20270102);
    std::uniform_int_distribution<int> delayMs(0, 60);
    int onItsWay = 0;
    for (int run = 0; run < 12; ++run) {
        const int signal = run % 2 == 0 ? SIGKILL : SIGTERM;
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", daily));
        ASSERT_TRUE(WriteTableFile(dir / "user_bak.cds", daily));
        QProcess p;
        const std::string line = startHarness(p, {"roll"});
        ASSERT_EQ(line.rfind("rolled ", 0), 0u)
            << "run " << run << ": " << p.readAllStandardError().toStdString();
        if (line == "rolled 1") ++onItsWay;
        ::usleep(static_cast<useconds_t>(delayMs(random)) * 1000);
        ::kill(static_cast<pid_t>(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(10000));

        std::vector<ScheduleRecord> stored;
        ASSERT_TRUE(LoadTableFile(dir / "user.cds", stored)) << "run " << run;
        ASSERT_EQ(stored.size(), daily.recordCount()) << "run " << run;
        std::set<DateValue> days;
        for (const ScheduleRecord& r : stored) days.insert(*r.date(Field::StartDate));
        EXPECT_EQ(days.size(), 1u) << "run " << run << " (signal " << signal << ")";
        if (signal == SIGTERM) {
            EXPECT_NE(*days.begin(), stale) << "run " << run;
        }
    }
    // The saves were caught on their way, not only after they were done.
    EXPECT_GT(onItsWay, 0);
}

TEST_F(EndTest, TermEndsTheProgramWithTheTableAndSettingsWritten) {
    QProcess p;
    ASSERT_EQ(startHarness(p, {"settings"}), "ready") << p.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(subjectsInUserFile(), (std::vector<std::string>{"只在内存中", "正在提醒"}));
    EXPECT_NE(DecodeGb18030Lossy(Read(dir / "vq.ini")).find("skiptime=45"), std::string::npos);
}

TEST_F(EndTest, AFullDiskAtExitAsksToRetryNamesTheFileAndRescuesTheTable) {
    // A small file system of our own, in a mount namespace of the child's only: nothing of the
    // machine is touched. Needs the right to make one (root); otherwise there is nothing to run.
    const fs::path small = dir / "small";
    fs::create_directories(small);
    QProcess probe;
    probe.start("unshare", {"-m", "true"});
    if (!probe.waitForFinished(5000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        GTEST_SKIP() << "no mount namespace for a small file system here";

    QProcess p;
    p.setProgram("unshare");
    p.setArguments(
        {"-m", "sh", "-c",
         "mount -t tmpfs -o size=512k tmpfs \"$1\" && cp -r \"$2\"/field_load.cds "
         "\"$2\"/user.cds \"$2\"/vq.wav \"$2\"/vqdown \"$1\"/ && exec \"$3\" \"$1\" diskfull",
         "sh", QString::fromStdString(small.string()), QString::fromStdString(dir.string()),
         QStringLiteral(QUILLET_END_HARNESS)});
    p.start();
    ASSERT_TRUE(p.waitForFinished(30000));
    const std::string out = p.readAllStandardOutput().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << out << p.readAllStandardError().toStdString();
    ASSERT_NE(out.find("end\n"), std::string::npos) << out;

    // Asked twice (the user retried once), naming the user's file and saying what happened.
    const std::string asked =
        "question: 无法写入日程文件 " + (small / "user.cds").string() + "：磁盘空间不足（";
    size_t first = out.find(asked);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(asked, first + 1), std::string::npos) << out;
    EXPECT_EQ(out.find(".tmp"), std::string::npos) << out;
    // vq.ini could not be written either: said once, though the end tries twice.
    const std::string ini = "message: 无法保存设置文件 " + (small / "vq.ini").string();
    first = out.find(ini);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(ini, first + 1), std::string::npos) << out;
    // The table went to the rescue file on the user's own disk, named in the message.
    const std::vector<fs::path> rescues = FindRescueFiles(rescueFolder());
    ASSERT_EQ(rescues.size(), 1u) << out;
    EXPECT_NE(out.find("message: 日程没能保存到 " + (small / "user.cds").string()),
              std::string::npos)
        << out;
    EXPECT_NE(out.find(rescues[0].string()), std::string::npos) << out;
    std::vector<ScheduleRecord> rescued;
    ASSERT_TRUE(LoadTableFile(rescues[0], rescued));
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(rescued[0].text(Field::Subject), "只在内存中");
}

}  // namespace
}  // namespace quillet::shell
