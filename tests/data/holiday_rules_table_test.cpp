// The holiday rules and 法定工作日 of records in the table files: the rows of holiday_rules through
// whole writes, saves in place, deletions, salvage, and files without the table.
#include <gtest/gtest.h>

#include "core/helpers.h"
#include "data/table_files.h"
#include "data/table_sql.h"
#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

using testing::QueryText;
using testing::RunSql;
using testing::TempFolder;
namespace fs = std::filesystem;

ScheduleTable Workdays(int n) {
    ScheduleTable t;
    for (int i = 0; i < n; ++i) {
        t.append();
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, "上班" + std::to_string(i));
        t.setDate(Field::StartDate, EncodeDate(2027, 2, 1));
        t.setDate(Field::EndDate, EncodeDate(2027, 2, 1));
        t.setDate(Field::Time, EncodeTime(8, 30, 0));
        t.setText(Field::Weekly, "15");
        t.setText(Field::Key, MakeRecordKey("上班", 3000 + i));
        t.post();
    }
    return t;
}

void Give(ScheduleTable& t, size_t index, HolidayRule rule, bool workdays) {
    t.moveTo(index);
    RecordRules rules = t.current().rules();
    rules.holidays = rule;
    rules.officialWorkdays = workdays;
    t.setRules(std::move(rules));
}

std::vector<ScheduleRecord> Load(const fs::path& file) {
    std::vector<ScheduleRecord> records;
    EXPECT_TRUE(LoadTableFile(file, records)) << file;
    return records;
}

bool HasTable(const fs::path& file) {
    return QueryText(file, "SELECT count(*) FROM sqlite_master WHERE name='holiday_rules'") == "1";
}

std::string Rows(const fs::path& file) {
    if (!HasTable(file)) return "";
    const std::string rows =
        QueryText(file,
                  "SELECT group_concat(标记||'|'||规则||'|'||法定工作日, char(10)) FROM "
                  "(SELECT * FROM holiday_rules ORDER BY 1)");
    return rows == "<null>" ? "" : rows;
}

TEST(HolidayRulesTable, WholeWritesKeepTheRulesAndOnlyFilesThatNeedItGetTheTable) {
    TempFolder dir;
    ScheduleTable t = Workdays(4);
    ASSERT_TRUE(WriteTableFile(dir / "plain.cds", t));
    EXPECT_FALSE(HasTable(dir / "plain.cds")) << "a file without rules is as it always was";

    Give(t, 0, HolidayRule::AsUsual, true);
    Give(t, 1, HolidayRule::Skip, false);
    Give(t, 2, HolidayRule::NextWorkday, true);
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", t));
    EXPECT_EQ(Load(dir / "user.cds"), t.records());
    EXPECT_TRUE(CheckTableFile(dir / "user.cds"));
    EXPECT_EQ(QueryText(dir / "user.cds", "SELECT count(*) FROM holiday_rules"), "3");
    EXPECT_EQ(
        QueryText(dir / "user.cds", "SELECT 规则||法定工作日 FROM holiday_rules WHERE 标记='" +
                                        t.record(2).text(Field::Key) + "'"),
        "21");

    // Rows that do not read are passed over; the others, and the records, stay.
    ASSERT_EQ(RunSql(dir / "user.cds",
                     "UPDATE holiday_rules SET 规则=7 WHERE 标记='" + t.record(1).text(Field::Key) +
                         "'; INSERT INTO holiday_rules VALUES('没有这个标记',1,0);"
                         "UPDATE holiday_rules SET 法定工作日='是' WHERE 标记='" +
                         t.record(2).text(Field::Key) + "'"),
              "");
    const auto records = Load(dir / "user.cds");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].rules().officialWorkdays);
    EXPECT_TRUE(records[1].rules().empty());
    EXPECT_TRUE(records[2].rules().empty());
    // A file whose table is gone reads as records without rules.
    ASSERT_EQ(RunSql(dir / "user.cds", "DROP TABLE holiday_rules"), "");
    for (const ScheduleRecord& r : Load(dir / "user.cds")) EXPECT_TRUE(r.rules().empty());
}

TEST(HolidayRulesTable, SavesInPlaceLeaveWhatAWholeWriteWouldAndTheBackupAndSalvageCarryThem) {
    TempFolder dir;
    TableFiles files(dir.path());
    ASSERT_TRUE(WriteEmptyTableFile(files.templ()));
    ScheduleTable t = Workdays(10);
    ASSERT_TRUE(WriteTableFile(files.user(), t));  // an older-style file: no table
    ASSERT_TRUE(SaveDirect(t, files));
    const fs::path whole = dir / "whole.cds";
    auto check = [&](const char* step) {
        ASSERT_TRUE(SaveDirect(t, files)) << step;
        EXPECT_EQ(Load(files.user()), t.records()) << step;
        ASSERT_TRUE(WriteTableFile(whole, t));
        EXPECT_EQ(Rows(files.user()), Rows(whole)) << step;
    };
    Give(t, 3, HolidayRule::NextWorkday, false);
    check("the first rule of a file that had none");
    EXPECT_TRUE(HasTable(files.user()));
    Give(t, 5, HolidayRule::AsUsual, true);
    Give(t, 3, HolidayRule::Skip, false);
    check("one changed, another added");
    Give(t, 5, HolidayRule::AsUsual, false);
    check("one back to the default");
    t.moveTo(3);
    t.deleteRecord();
    check("a record with a rule deleted");
    EXPECT_EQ(QueryText(files.user(), "SELECT count(*) FROM holiday_rules"), "0");

    Give(t, 1, HolidayRule::Skip, true);
    ASSERT_TRUE(SaveToBackup(t, files));
    EXPECT_EQ(Load(files.backup()), t.records());
    const tablesql::Salvage s = tablesql::SalvageRows(files.backup());
    ASSERT_EQ(s.records.size(), 9u);
    EXPECT_EQ(s.records[1].rules().holidays, HolidayRule::Skip);
    EXPECT_TRUE(s.records[1].rules().officialWorkdays);
}

}  // namespace
}  // namespace quillet
