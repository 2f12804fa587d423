// vqcal export and import as a user runs them on real files: the table file is written once
// with its backup, a second import and a refused file leave both files byte for byte alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/table_files.h"
#include "tests/exchange/kinds_fixture.h"
#include "tests/tools/program_run.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using quillet::testing::Day;
using quillet::testing::Make;

class VqcalExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("quillet-vqcal-ics-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "from");
        fs::create_directories(dir_ / "to");
    }
    void TearDown() override { fs::remove_all(dir_); }
    test::Outcome Run(const std::vector<std::string>& args) {
        return test::RunProgram(VQCAL_PATH, args, dir_);
    }
    fs::path dir_;
};

TEST_F(VqcalExchange, ExportThenImportWritesTheTableOnceAndOnlyOnce) {
    ScheduleTable from;
    from.assign({Make("例会", Day(2026, 1, 7), Day(2026, 1, 7), "每周", "三"),
                 Make("中秋", Day(2026, 9, 23), Day(2026, 9, 25), "每年", "农"),
                 Make("出差", Day(2026, 3, 10), Day(2026, 3, 12), "", "")});
    ASSERT_TRUE(WriteTableFile(dir_ / "from/user.cds", from));
    ScheduleTable to;
    to.assign({Make("旧的", Day(2026, 1, 1), Day(2026, 1, 1), "", "")});
    const fs::path user = dir_ / "to/user.cds", backup = dir_ / "to/user_bak.cds";
    ASSERT_TRUE(WriteTableFile(user, to));

    test::Outcome r = Run({"export", (dir_ / "from/user.cds").string(), (dir_ / "a.ics").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string ics = test::ReadFile(dir_ / "a.ics");
    EXPECT_NE(ics.find("RRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8"),
              std::string::npos)
        << ics;
    r = Run({"export", (dir_ / "from/user.cds").string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("BEGIN:VCALENDAR"), std::string::npos);

    r = Run({"import", user.string(), (dir_ / "a.ics").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("导入 3 条日程"), std::string::npos) << r.out;
    std::vector<ScheduleRecord> records;
    ASSERT_TRUE(LoadTableFile(user, records));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].text(Field::Subject), "旧的");
    EXPECT_EQ(records[2].text(Field::Subject), "中秋");
    EXPECT_EQ(records[2].text(Field::Yearly), "农");
    std::vector<ScheduleRecord> saved;
    ASSERT_TRUE(LoadTableFile(backup, saved));
    EXPECT_EQ(saved.size(), 4u);

    const std::string userBytes = test::ReadFile(user), backupBytes = test::ReadFile(backup);
    r = Run({"import", user.string(), (dir_ / "a.ics").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 条已经导入过"), std::string::npos) << r.out;
    EXPECT_EQ(test::ReadFile(user), userBytes);
    EXPECT_EQ(test::ReadFile(backup), backupBytes);

    // A refused file: said, and nothing written.
    std::ofstream(dir_ / "cut.ics") << ics.substr(0, ics.size() / 2);
    r = Run({"import", user.string(), (dir_ / "cut.ics").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("文件不完整"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("日程文件没有改动"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadFile(user), userBytes);
    EXPECT_EQ(test::ReadFile(backup), backupBytes);
}

TEST_F(VqcalExchange, AHundredMegabyteFileIsRefusedBeforeItIsRead) {
    ScheduleTable to;
    ASSERT_TRUE(WriteTableFile(dir_ / "to/user.cds", to));
    const std::string before = test::ReadFile(dir_ / "to/user.cds");
    {
        std::ofstream big(dir_ / "big.ics", std::ios::binary);
        big << "BEGIN:VCALENDAR\r\n";
        big.seekp(100 << 20);
        big << "END:VCALENDAR\r\n";
    }
    const test::Outcome r =
        Run({"import", (dir_ / "to/user.cds").string(), (dir_ / "big.ics").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("文件太大（100 MB）"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadFile(dir_ / "to/user.cds"), before);
    EXPECT_FALSE(fs::exists(dir_ / "to/user_bak.cds"));
}

}  // namespace
}  // namespace quillet
