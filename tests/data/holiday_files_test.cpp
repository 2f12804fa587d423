// The holiday files of the program and the user's folders, and the import of a new year's file.
#include "data/holiday_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

void Put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string Year(int year, const std::string& date, bool off) {
    return "{\"year\": " + std::to_string(year) +
           ", \"papers\": [], \"days\": [{\"name\": " + "\"春节\", \"date\": \"" + date +
           "\", \"isOffDay\": " + (off ? "true" : "false") + "}]}";
}

TEST(HolidayFiles, UserFilesReplaceTheirYearAndBadOnesAreSaidAndLeaveTheShipped) {
    TempFolder dir;
    const fs::path program = dir / "program", user = dir / "user";
    // The program folder's 2027 is replaced by the user's; 2028 is new; the user's 2026 is bad.
    Put(program / "2027.json", Year(2027, "2027-03-01", true));
    Put(user / "2027.json", Year(2027, "2027-03-02", true));
    Put(user / "2028.json", Year(2028, "2028-01-26", true));
    Put(user / "2026.json", Year(2025, "2025-01-28", true));
    Put(user / "2025.json", "{\"year\": 2025, \"days\": [");
    Put(user / "notes.json", "not read");
    const HolidayLoad load = LoadHolidays({program, user, dir / "absent"});

    EXPECT_EQ(load.calendar.mark(D(2027, 3, 2)), DayMark::kOff);
    EXPECT_EQ(load.calendar.mark(D(2027, 3, 1)), DayMark::kNone);
    EXPECT_EQ(load.calendar.mark(D(2027, 2, 8)), DayMark::kNone);
    EXPECT_EQ(load.calendar.mark(D(2028, 1, 26)), DayMark::kOff);
    // The bad files' years are the shipped ones.
    EXPECT_EQ(load.calendar.mark(D(2026, 10, 1)), DayMark::kOff);
    EXPECT_EQ(*load.calendar.yearOf(2025), *HolidayCalendar::Shipped().yearOf(2025));
    ASSERT_EQ(load.problems.size(), 2u);
    EXPECT_NE(load.problems[0].find((user / "2025.json").string()), std::string::npos);
    EXPECT_NE(load.problems[0].find("JSON"), std::string::npos);
    EXPECT_NE(load.problems[1].find((user / "2026.json").string()), std::string::npos);
    EXPECT_NE(load.problems[1].find("内容却是 2025 年"), std::string::npos);
    EXPECT_NE(load.message().find("2026.json"), std::string::npos);

    // One folder named twice (a portable program folder is also the data folder) reads once.
    EXPECT_EQ(LoadHolidays({user, user}).problems.size(), 2u);
    EXPECT_EQ(LoadHolidays({}).calendar, HolidayCalendar::Shipped());
    EXPECT_EQ(LoadHolidays({}).message(), "");
}

TEST(HolidayFiles, ImportChecksThenCopiesUnderTheYearsName) {
    TempFolder dir;
    const fs::path target = dir / "data" / "vqdown" / "holidays";
    const std::string good = Year(2028, "2028-01-26", true);
    Put(dir / "download (1).json", good);
    const HolidayImport done = ImportHolidayFile(dir / "download (1).json", target);
    ASSERT_TRUE(done.ok) << done.message;
    EXPECT_EQ(done.year, 2028);
    EXPECT_EQ(testing::ReadBytes(target / "2028.json"), good);
    EXPECT_NE(done.message.find("2028"), std::string::npos);

    // A bad file is refused with its name and reason; the year's file already there stays.
    Put(dir / "bad.json", Year(2028, "2027-06-01", true));
    const HolidayImport refused = ImportHolidayFile(dir / "bad.json", target);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.message.find("bad.json"), std::string::npos);
    EXPECT_NE(refused.message.find("不属于 2028 年"), std::string::npos);
    EXPECT_EQ(testing::ReadBytes(target / "2028.json"), good);
    EXPECT_FALSE(ImportHolidayFile(dir / "missing.json", target).ok);
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);
}

TEST(HolidayFiles, TheNextYearsNoticeFromTheFirstOfDecember) {
    const HolidayCalendar& shipped = HolidayCalendar::Shipped();
    EXPECT_EQ(MissingNextYearNotice(shipped, D(2027, 11, 30) + 0.9), "");
    EXPECT_EQ(MissingNextYearNotice(shipped, D(2026, 12, 5)), "");  // 2027 is known
    const std::string notice = MissingNextYearNotice(shipped, D(2027, 12, 1));
    EXPECT_NE(notice.find("2028 年的节假日安排"), std::string::npos);
    EXPECT_NE(notice.find("导入节假日安排…"), std::string::npos);
    EXPECT_NE(notice.find("vqcal holidays import"), std::string::npos);
}

}  // namespace
}  // namespace quillet
