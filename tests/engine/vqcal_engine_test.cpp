// vqcal agenda and vqcal due run as a user runs them, on a table file written by the data
// layer: their lines, their errors, and that the file is never changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "data/table_files.h"
#include "engine_test_util.h"
#include "tests/tools/program_run.h"

namespace quillet {
namespace {

using test::Outcome;
using test::ReadFile;

namespace fs = std::filesystem;
using test::Make;

class VqcalEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("quillet-vqcal-engine-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        ScheduleTable t;
        t.assign({
            Make({.subject = "展会",
                  .content = "【紧急】",
                  .start = "2012-05-01",
                  .end = "2012-05-03",
                  .time = "09:00:00",
                  .key = "展会　－－(1)"}),
            Make({.subject = "周会",
                  .start = "2012-04-25",
                  .time = "10:00:00",
                  .weekly = "三",
                  .key = "周会　－－(2)"}),
            Make({.active = "", .subject = "停", .start = "2012-05-02", .key = "停　－－(3)"}),
        });
        file_ = dir_ / "user.cds";
        ASSERT_TRUE(WriteTableFile(file_, t));
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Exec(const std::vector<std::string>& args) {
        return test::RunProgram(VQCAL_PATH, args, dir_);
    }

    fs::path dir_, file_;
};

TEST_F(VqcalEngine, AgendaListsEachDayAsTheViewsDo) {
    const std::string before = ReadFile(file_);
    const auto mtime = fs::last_write_time(file_);
    const Outcome r = Exec({"agenda", file_.string(), "2012-05-01", "2012-05-09"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2012-05-01\t展会　－－(1)\t★★展会\t2012-05-01\t2012-05-03\t09:00:00\n"
              "2012-05-02\t展会　－－(1)\t★★展会\t2012-05-01\t2012-05-03\t09:00:00\n"
              "2012-05-02\t周会　－－(2)\t周会\t2012-05-02\t2012-05-02\t10:00:00\n"
              "2012-05-02\t停　－－(3)\t停\t2012-05-02\t2012-05-02\t12:00:00\n"
              "2012-05-03\t展会　－－(1)\t★★展会\t2012-05-01\t2012-05-03\t09:00:00\n"
              "2012-05-09\t周会　－－(2)\t周会\t2012-05-09\t2012-05-09\t10:00:00\n");
    EXPECT_EQ(ReadFile(file_), before);
    EXPECT_EQ(fs::last_write_time(file_), mtime);
    // One day only.
    EXPECT_EQ(Exec({"agenda", file_.string(), "2012-05-09"}).out,
              "2012-05-09\t周会　－－(2)\t周会\t2012-05-09\t2012-05-09\t10:00:00\n");
}

TEST_F(VqcalEngine, DueRunsSuccessiveTicksOnOneTable) {
    const std::string before = ReadFile(file_);
    const Outcome r = Exec({"due", file_.string(), "2012-05-02 09:30:00", "2012-05-02 10:00:10",
                            "2012-05-02 10:00:20", "2012-05-04 08:00:00"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2012-05-02 09:30:00\t展会　－－(1)\t展会\n"
              "2012-05-02 10:00:10\t周会　－－(2)\t周会\n"
              // No tick on its last day: reminded within the day after, then expired.
              "2012-05-04 08:00:00\t展会　－－(1)\t展会\n"
              "2012-05-04 08:00:00\t展会　－－(1)\t激活\t√\t▉\n");
    EXPECT_EQ(ReadFile(file_), before);
}

// The weekly record's 05-09 moved to Thursday 15:00 with a subject of its own, 05-16 skipped,
// the series ended on 05-23: agenda and due both follow them.
TEST_F(VqcalEngine, AgendaAndDueFollowTheExceptionsOfTheFile) {
    std::vector<ScheduleRecord> records;
    ASSERT_TRUE(LoadTableFile(file_, records));
    OccurrenceExceptions ex;
    ex.changes.push_back({test::D("2012-05-09"),
                          false,
                          test::D("2012-05-10"),
                          EncodeTime(15, 0, 0),
                          std::string("改到周四"),
                          {}});
    ex.changes.push_back({test::D("2012-05-16"), true, {}, {}, {}, {}});
    ex.lastDay = test::D("2012-05-23");
    records[1].setRules(RecordRules{ex});
    ScheduleTable t;
    t.assign(records);
    ASSERT_TRUE(WriteTableFile(file_, t));
    const Outcome r = Exec({"agenda", file_.string(), "2012-05-08", "2012-06-07"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2012-05-10\t周会　－－(2)\t改到周四\t2012-05-10\t2012-05-10\t15:00:00\n"
              "2012-05-23\t周会　－－(2)\t周会\t2012-05-23\t2012-05-23\t10:00:00\n");
    const Outcome due = Exec({"due", file_.string(), "2012-05-09 10:00:10", "2012-05-10 15:00:10",
                              "2012-05-10 15:10:00", "2012-05-16 10:00:10", "2012-05-23 10:00:10",
                              "2012-05-30 10:00:10"});
    EXPECT_EQ(due.status, 0) << due.err;
    EXPECT_EQ(due.out,
              "2012-05-09 10:00:10\t展会　－－(1)\t激活\t√\t▉\n"
              "2012-05-10 15:00:10\t周会　－－(2)\t改到周四\n"
              "2012-05-23 10:00:10\t周会　－－(2)\t周会\n");
}

TEST_F(VqcalEngine, ControlCharactersOfRecordsArePrintedEscaped) {
    // A record written to fake a row and clear the screen stays one field of one line.
    const std::string subject = "会\t假\x1b[2J列\r\n2012-05-01\t伪行";
    ScheduleTable t;
    t.assign({Make({.subject = subject,
                    .start = "2012-05-01",
                    .end = "2012-05-01",
                    .time = "09:00:00",
                    .key = "k\x07\\1"})});
    const fs::path file = dir_ / "odd.cds";
    ASSERT_TRUE(WriteTableFile(file, t));
    const std::string shown = "会\\t假\\x1b[2J列\\r\\n2012-05-01\\t伪行";

    const Outcome agenda = Exec({"agenda", file.string(), "2012-05-01"});
    ASSERT_EQ(agenda.status, 0) << agenda.err;
    EXPECT_EQ(agenda.out,
              "2012-05-01\tk\\x07\\\\1\t" + shown + "\t2012-05-01\t2012-05-01\t09:00:00\n");
    const Outcome due = Exec({"due", file.string(), "2012-05-01 09:00:00", "2012-05-03 09:00:00"});
    ASSERT_EQ(due.status, 0) << due.err;
    EXPECT_EQ(due.out, "2012-05-01 09:00:00\tk\\x07\\\\1\t" + shown +
                           "\n"
                           "2012-05-03 09:00:00\tk\\x07\\\\1\t激活\t√\t▉\n");
}

// A lunar record at the turn of the year, a month-end window and a time no reading
// understands, through the file: agenda and due agree with each other and with the views.
TEST_F(VqcalEngine, AgendaAndDueAgreeOnLunarMonthEndAndUnreadableTimes) {
    ScheduleRecord broken = Make({.subject = "坏", .start = "2026-01-03", .key = "坏　－－(6)"});
    broken.keepUnreadableTime("abc");
    ScheduleTable t;
    t.assign({
        Make({.subject = "冬",
              .start = "2024-12-15",
              .time = "10:00:00",
              .yearly = "农",
              .key = "冬　－－(4)"}),
        Make({.subject = "月末",
              .start = "2026-08-30",
              .end = "2026-08-31",
              .monthly = "√",
              .key = "月末　－－(5)"}),
        broken,
    });
    ASSERT_TRUE(WriteTableFile(file_, t));
    EXPECT_EQ(Exec({"agenda", file_.string(), "2026-01-01", "2026-01-05"}).out,
              "2026-01-03\t冬　－－(4)\t冬\t2026-01-03\t2026-01-03\t10:00:00\n"
              "2026-01-03\t坏　－－(6)\t坏\t2026-01-03\t2026-01-03\tabc（无法读取）\n");
    EXPECT_EQ(Exec({"agenda", file_.string(), "2026-10-31"}).out,
              "2026-10-31\t月末　－－(5)\t月末\t2026-10-30\t2026-10-31\t12:00:00\n");
    EXPECT_EQ(Exec({"due", file_.string(), "2025-12-31 13:00:00", "2026-01-03 00:00:30",
                    "2026-01-03 12:00:00", "2026-01-03 23:00:00"})
                  .out,
              "2025-12-31 13:00:00\t月末　－－(5)\t月末\n"
              "2026-01-03 12:00:00\t冬　－－(4)\t冬\n");
}

// A file that cannot be read is one line naming it, status 1; only wrong arguments print the
// usage, with status 2.
TEST_F(VqcalEngine, BadFilesAndArguments) {
    fs::path garbage = dir_ / "garbage.cds";
    std::ofstream(garbage) << "not a table";
    const fs::path fixtures = QUILLET_TABLE_FIXTURES;
    std::vector<std::vector<std::string>> badFiles = {
        {"agenda", (dir_ / "missing.cds").string(), "2012-05-01"},
        {"agenda", garbage.string(), "2012-05-01"},
        {"agenda", dir_.string(), "2012-05-01"},
        {"due", garbage.string(), "2012-05-02 09:00:00"},
    };
    // A damaged page is an error, never an empty agenda.
    for (const char* damaged : {"first-leaf-zeroed.cds", "last-leaf-zeroed.cds", "child-loop.cds",
                                "cell-count.cds", "cell-pointer.cds"}) {
        badFiles.push_back({"agenda", (fixtures / damaged).string(), "2026-01-01", "2027-12-31"});
        badFiles.push_back({"due", (fixtures / damaged).string(), "2026-06-01 09:00:00"});
    }
    for (const auto& args : badFiles) {
        const Outcome r = Exec(args);
        EXPECT_EQ(r.status, 1) << args[1];
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(args[1]), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    const std::vector<std::vector<std::string>> badArguments = {
        {"agenda", file_.string()},
        {"agenda", file_.string(), "2012-5-1"},
        {"agenda", file_.string(), "2012-05-03", "2012-05-01"},
        {"agenda", file_.string(), "2012-05-01", "2012-05-02", "x"},
        {"due", file_.string()},
        {"due", file_.string(), "2012-05-02"},
        {"due", file_.string(), "2012-05-02 25:00:00"},
    };
    for (const auto& args : badArguments) {
        const Outcome r = Exec(args);
        EXPECT_EQ(r.status, 2) << args.size();
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(ReadFile(garbage), "not a table");
}

// Whatever SQLite reads, vqcal reads: files of other shapes give the agenda of the rows the
// program wrote (the WAL file one more, the row only its -wal holds).
TEST_F(VqcalEngine, TablesOfOtherShapesGiveTheSameAgenda) {
    const fs::path fixtures = QUILLET_TABLE_FIXTURES;
    const std::string expected =
        Exec({"agenda", (fixtures / "small.cds").string(), "2026-01-01", "2026-12-31"}).out;
    ASSERT_FALSE(expected.empty());
    for (const char* name : {"wal.cds", "utf16.cds", "page-512.cds", "page-65536.cds",
                             "extra-index.cds", "column-order.cds", "hot-journal.cds"}) {
        for (const char* side : {"", "-wal", "-journal"}) {
            const fs::path from = fixtures / (std::string(name) + side);
            if (fs::exists(from))
                fs::copy_file(from, dir_ / from.filename(), fs::copy_options::overwrite_existing);
        }
        const Outcome r = Exec({"agenda", (dir_ / name).string(), "2026-01-01", "2026-12-31"});
        EXPECT_EQ(r.status, 0) << name << ": " << r.err;
        if (std::string(name) == "wal.cds") {
            EXPECT_NE(r.out.find("2026-03-01\t后加　－－(99)\t后加的一条"), std::string::npos);
            EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'),
                      std::count(expected.begin(), expected.end(), '\n') + 1);
        } else {
            EXPECT_EQ(r.out, expected) << name;
        }
    }
}

// Another program that writes into the file or cuts it short while vqcal reads it: each run
// prints a whole agenda, or says in one line that the file cannot be read, never a crash.
TEST_F(VqcalEngine, AFileWrittenOrCutWhileReadGivesAWholeAgendaOrAMessage) {
    ScheduleTable large;
    std::vector<ScheduleRecord> records;
    for (int i = 0; i < 20000; ++i)
        records.push_back(Make({.subject = "项" + std::to_string(i),
                                .start = "2012-05-01",
                                .time = "09:00:00",
                                .daily = i % 10 ? "" : "√",
                                .weekly = i % 10 ? "一" : "",
                                .key = "项　－－(" + std::to_string(i) + ")"}));
    large.assign(std::move(records));
    const fs::path file = dir_ / "large.cds";
    ASSERT_TRUE(WriteTableFile(file, large));
    const std::string whole = ReadFile(file);
    const std::vector<std::string> args = {VQCAL_PATH, "agenda", file.string(), "2012-05-02"};
    // The cuts and writes come at moments spread over what one whole run takes in this build
    // (most of it the read: the day asked holds a tenth of the records).
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(Exec({args.begin() + 1, args.end()}).status, 0);
    const auto runUs = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - began)
                           .count();
    int cut = 0, written = 0;
    for (int round = 0; round < 36; ++round) {
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << whole;
        }
        const fs::path out = dir_ / "out", err = dir_ / "err";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            freopen(out.c_str(), "w", stdout);
            freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        usleep(static_cast<useconds_t>(runUs * (round % 12) / 12));
        const int fd = ::open(file.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        if (round % 2) {
            ASSERT_EQ(::ftruncate(fd, 4096), 0);
        } else {
            // The same bytes again: a write that leaves the file as it was.
            ASSERT_EQ(::pwrite(fd, whole.data(), 8192, 0), 8192);
        }
        ::close(fd);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        const std::string printed = ReadFile(out), said = ReadFile(err);
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2000) << round;
            if (round % 2 == 0) ++written;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 1);
            EXPECT_TRUE(printed.empty());
            EXPECT_EQ(round % 2, 1) << said;
            EXPECT_NE(said.find(file.string()), std::string::npos) << said;
            ++cut;
        }
    }
    EXPECT_EQ(written, 18);  // a write into the file never fails the run
    RecordProperty("runs ended by the cut", cut);
}

}  // namespace
}  // namespace quillet
