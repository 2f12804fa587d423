// The exceptions of recurring records in the table files: the rows of occurrence_changes
// through whole writes, saves in place, reads, deletions and salvage.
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

DateValue Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

ScheduleTable Weekly(int n) {
    ScheduleTable t;
    for (int i = 0; i < n; ++i) {
        t.append();
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, "周会" + std::to_string(i));
        t.setDate(Field::StartDate, Day(2027, 1, 4));
        t.setDate(Field::EndDate, Day(2027, 1, 4));
        t.setDate(Field::Time, EncodeTime(9, 0, 0));
        t.setText(Field::Weekly, "1");
        t.setText(Field::Key, MakeRecordKey("周会", 2000 + i));
        t.post();
    }
    return t;
}

// Every shape a row can take: skipped, changed in each field alone and in all, the end.
OccurrenceExceptions Every() {
    OccurrenceExceptions ex;
    ex.changes.push_back({Day(2027, 1, 11), true, {}, {}, {}, {}});
    ex.changes.push_back({Day(2027, 1, 18), false, Day(2027, 1, 19), {}, {}, {}});
    ex.changes.push_back({Day(2027, 1, 25), false, {}, EncodeTime(14, 30, 0), {}, {}});
    ex.changes.push_back({Day(2027, 2, 1), false, Day(2027, 2, 3), EncodeTime(0, 0, 0),
                          std::string("改成周三"), std::string("第一行\r\n第二行")});
    ex.changes.push_back({Day(2027, 2, 8), false, {}, {}, std::string(""), {}});
    ex.lastDay = Day(2027, 6, 28);
    return ex;
}

void GiveExceptions(ScheduleTable& t, size_t index, OccurrenceExceptions ex) {
    t.moveTo(index);
    RecordRules rules = t.current().rules();
    rules.exceptions = std::move(ex);
    t.setRules(std::move(rules));
}

std::vector<ScheduleRecord> Load(const fs::path& file) {
    std::vector<ScheduleRecord> records;
    EXPECT_TRUE(LoadTableFile(file, records)) << file;
    return records;
}

bool HasTable(const fs::path& file) {
    return QueryText(file, "SELECT count(*) FROM sqlite_master WHERE name='occurrence_changes'") ==
           "1";
}

// Every row as text, one a line; empty without rows or without the table.
std::string Rows(const fs::path& file) {
    if (!HasTable(file)) return "";
    const std::string rows =
        QueryText(file,
                  "SELECT group_concat(标记||'|'||种类||'|'||日期||'|'||ifnull(新日期,'')||'|'||"
                  "ifnull(新时间,'')||'|'||ifnull(主题,'-')||'|'||ifnull(内容,'-'), char(10)) FROM "
                  "(SELECT * FROM occurrence_changes ORDER BY 1, 2, 3)");
    return rows == "<null>" ? "" : rows;
}

TEST(OccurrenceChanges, WholeWritesKeepEveryShapeAndOnlyFilesThatNeedItGetTheTable) {
    TempFolder dir;
    ScheduleTable t = Weekly(3);
    ASSERT_TRUE(WriteTableFile(dir / "plain.cds", t));
    EXPECT_FALSE(HasTable(dir / "plain.cds")) << "a file without exceptions is as it always was";

    GiveExceptions(t, 1, Every());
    GiveExceptions(t, 2, OccurrenceExceptions{{}, Day(2027, 3, 1)});
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", t));
    EXPECT_EQ(Load(dir / "user.cds"), t.records());
    EXPECT_TRUE(CheckTableFile(dir / "user.cds"));
    // Dates and times in the stored forms of made_days; what stays as it is, NULL.
    const std::string rows = Rows(dir / "user.cds");
    EXPECT_NE(rows.find("修改|2027-02-01|2027-02-03|00:00:00|改成周三|"), std::string::npos)
        << rows;
    EXPECT_NE(rows.find("修改|2027-01-18|2027-01-19||-|-"), std::string::npos) << rows;
    EXPECT_NE(rows.find("结束|2027-03-01"), std::string::npos) << rows;
    EXPECT_EQ(QueryText(dir / "user.cds", "SELECT count(*) FROM occurrence_changes"), "7");
    EXPECT_EQ(QueryText(dir / "user.cds",
                        "SELECT count(*) FROM occurrence_changes WHERE 新日期 IS NULL AND "
                        "种类='修改'"),
              "2");
}

TEST(OccurrenceChanges, RowsThatDoNotReadAreLeftOutAndTheRestIsTaken) {
    TempFolder dir;
    ScheduleTable t = Weekly(2);
    GiveExceptions(t, 0, Every());
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", t));
    const std::string key = t.record(0).text(Field::Key);
    const std::string other = t.record(1).text(Field::Key);
    ASSERT_EQ(
        RunSql(dir / "user.cds", "INSERT INTO occurrence_changes VALUES('" + key +
                                     "','跳过','2027-13-45',NULL,NULL,NULL,NULL);"
                                     "INSERT INTO occurrence_changes VALUES('" +
                                     key +
                                     "','改期',  '2027-03-01',NULL,NULL,NULL,NULL);"
                                     "INSERT INTO occurrence_changes VALUES('" +
                                     other +
                                     "','修改','2027-03-01','someday',NULL,NULL,NULL);"
                                     "INSERT INTO occurrence_changes VALUES('没有这个标记','跳过',"
                                     "'2027-03-01',NULL,NULL,NULL,NULL);"),
        "");
    const auto records = Load(dir / "user.cds");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].rules().exceptions, Every());
    EXPECT_TRUE(records[1].rules().empty());
    // A file whose table is gone entirely reads as records without exceptions.
    ASSERT_EQ(RunSql(dir / "user.cds", "DROP TABLE occurrence_changes"), "");
    for (const ScheduleRecord& r : Load(dir / "user.cds")) EXPECT_TRUE(r.rules().empty());
}

TEST(OccurrenceChanges, SavesInPlaceLeaveWhatAWholeWriteWouldAndDeletionsTakeTheRows) {
    TempFolder dir;
    TableFiles files(dir.path());
    ASSERT_TRUE(WriteEmptyTableFile(files.templ()));
    ScheduleTable t = Weekly(12);
    ASSERT_TRUE(WriteTableFile(files.user(), t));  // an older-style file: no table
    ASSERT_TRUE(SaveDirect(t, files));             // remembered as saved
    const fs::path whole = dir / "whole.cds";
    auto check = [&](const char* step) {
        ASSERT_TRUE(SaveDirect(t, files)) << step;
        EXPECT_EQ(Load(files.user()), t.records()) << step;
        ASSERT_TRUE(WriteTableFile(whole, t));
        EXPECT_EQ(Rows(files.user()), Rows(whole)) << step;
    };
    GiveExceptions(t, 3, Every());
    check("the first exceptions of a file that had none");
    EXPECT_TRUE(HasTable(files.user()));
    GiveExceptions(t, 5, OccurrenceExceptions{{{Day(2027, 1, 4), true, {}, {}, {}, {}}}, {}});
    OccurrenceExceptions fewer = Every();
    fewer.changes.erase(fewer.changes.begin() + 1);
    fewer.lastDay.reset();
    GiveExceptions(t, 3, fewer);
    check("one changed, another added");
    GiveExceptions(t, 5, {});
    check("all of one record's removed");
    t.moveTo(3);
    t.deleteRecord();
    check("a record with exceptions deleted");
    EXPECT_EQ(QueryText(files.user(), "SELECT count(*) FROM occurrence_changes"), "0");
}

TEST(OccurrenceChanges, SalvageAndTheBackupCarryThem) {
    TempFolder dir;
    TableFiles files(dir.path());
    ScheduleTable t = Weekly(2);
    GiveExceptions(t, 1, Every());
    ASSERT_TRUE(SaveToBackup(t, files));
    EXPECT_EQ(Load(files.backup()), t.records());
    const tablesql::Salvage s = tablesql::SalvageRows(files.backup());
    ASSERT_EQ(s.records.size(), 2u);
    EXPECT_EQ(s.records[1].rules().exceptions, Every());
}

}  // namespace
}  // namespace quillet
