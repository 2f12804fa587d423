// The table's rows read straight from a file's pages (the image load) against the same file
// read through SQLite (the program's load), on files of every shape SQLite may give them.
#include "data/table_pages.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <random>

#include "data/table_files.h"
#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

using testing::ReadBytes;
using testing::RunSql;
using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Records of every kind of value, some with texts far longer than a small page.
ScheduleTable Mixed(int n, unsigned seed) {
    std::mt19937 rng(seed);
    ScheduleTable t;
    for (int i = 0; i < n; ++i) {
        t.append();
        const std::string subject = "记录" + std::to_string(i);
        t.setText(Field::Active, i % 4 ? "√" : (i % 8 ? "||" : ""));
        t.setText(Field::Subject, subject);
        const size_t long_ = rng() % 5 == 0 ? 300 + rng() % 700 : rng() % 20;
        std::string content = "【普通】";
        for (size_t k = 0; k < long_; ++k) content += k % 3 ? "字" : "a";
        t.setText(Field::Content, content);
        const DateValue start = EncodeDate(2026, 1, 1) + static_cast<int>(rng() % 400);
        t.setDate(Field::StartDate, start);
        t.setDate(Field::EndDate, start + static_cast<int>(rng() % 3));
        t.setDate(Field::Time, EncodeTime(static_cast<int>(rng() % 24), 30, 0));
        t.setText(Field::Weekly, i % 5 == 1 ? "三" : "");
        t.setText(Field::Monthly, i % 5 == 2 ? "√" : "");
        if (i % 7 == 0) t.setText(Field::SoundPath, std::string(250, 's'));
        if (i % 2) t.setDate(Field::RemindedAt, EncodeDate(2026, 2, 1) + EncodeTime(8, 5, 0));
        t.setText(Field::Key, MakeRecordKey(subject, 1000 + static_cast<uint32_t>(i)));
        t.post();
    }
    return t;
}

// Runs SQL on an open connection; SQLite's error or "".
std::string Exec(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    std::string error;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK)
        error = msg ? msg : "error";
    sqlite3_free(msg);
    return error;
}

// The records of an image as ImageRecords hands them over (the last record given for each
// index) and as it makes them again when asked.
struct OnePass {
    FileResult result;
    bool fromPages = false;
    std::vector<ScheduleRecord> visited;
    std::vector<ScheduleRecord> asked;
};
OnePass ThroughImageRecords(std::string_view bytes) {
    OnePass pass;
    ImageRecords image;
    pass.result = image.open(bytes, "image.cds");
    if (!pass.result) return pass;
    std::vector<int> times;
    pass.result = image.visit(
        [&](size_t count) {
            pass.visited.assign(count, ScheduleRecord{});
            times.assign(count, 0);
        },
        [&](size_t part, size_t i, const ScheduleRecord& r) {
            EXPECT_LT(part, ImageRecords::kMostParts);
            pass.visited[i] = r;
            ++times[i];
        });
    if (!pass.result) return pass;
    ScheduleRecord room;
    for (size_t i = 0; i < image.size(); ++i) {
        EXPECT_GE(times[i], 1) << i;
        const ScheduleRecord* r = image.record(i);
        pass.asked.push_back(r ? *r : ScheduleRecord{});
        EXPECT_EQ(image.record(i), r);  // made once, then kept
        // Made again into one room after another, the same record.
        if (image.make(i, room) && r) {
            EXPECT_EQ(room, *r) << i;
        }
    }
    pass.fromPages = image.fromPages();
    return pass;
}

std::vector<ScheduleRecord> FromImage(const fs::path& file, FileResult& result,
                                      bool* fromPages = nullptr) {
    std::vector<ScheduleRecord> records;
    const std::string bytes = ReadBytes(file);
    result = LoadTableImage(bytes, file, records, fromPages);
    return records;
}

TEST(TablePages, ImagesOfEveryShapeReadAsSQLiteReadsThem) {
    struct Case {
        const char* what;
        std::function<std::string(const fs::path&)> reshape;  // an error text, or ""
        bool fromPages = true;  // false: values the pages' reader leaves to SQLite
        // false: made days the one pass cannot match in step with the records
        bool onePassFromPages = fromPages;
    };
    const std::vector<Case> cases = {
        {"as written", [](const fs::path&) { return std::string(); }},
        {"small pages: a deep tree, texts in overflow chains",
         [](const fs::path& f) { return RunSql(f, "PRAGMA page_size = 512; VACUUM;"); }},
        {"the largest pages",
         [](const fs::path& f) { return RunSql(f, "PRAGMA page_size = 65536; VACUUM;"); }},
        {"bytes reserved at the end of every page",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             int reserve = 40;
             sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
             std::string e = Exec(db, "PRAGMA page_size = 1024; VACUUM;");
             sqlite3_close(db);
             return e;
         }},
        {"rows deleted and added by another program: gaps, new rows, freed pages",
         [](const fs::path& f) {
             return RunSql(f,
                           "DELETE FROM schedule WHERE rowid % 3 = 0;"
                           "INSERT INTO schedule SELECT * FROM schedule WHERE rowid < 40;"
                           "DELETE FROM made_days WHERE rowid % 5 = 0;");
         },
         true, false},
        {"values SQLite keeps as numbers, blobs and NULLs",
         [](const fs::path& f) {
             return RunSql(
                 f,
                 "ALTER TABLE schedule RENAME TO old;"
                 "CREATE TABLE schedule(\"激活\", \"主题\", \"内容\", \"开始日期\", \"结束日期\","
                 " \"时间\", \"当时\", \"每年\", \"每月\", \"每天\", \"每周\", \"声音地址\","
                 " \"已提醒日期时间\", \"标记\");"
                 "INSERT INTO schedule SELECT * FROM old; DROP TABLE old;"
                 "UPDATE schedule SET \"每月\" = 12 WHERE rowid = 3;"
                 "UPDATE schedule SET \"主题\" = 2.5, \"当时\" = NULL WHERE rowid = 4;");
         },
         false},
        {"texts stored as blobs, some not UTF-8",
         [](const fs::path& f) {
             return RunSql(f,
                           "UPDATE schedule SET \"主题\" = CAST(\"主题\" AS BLOB) WHERE rowid % 2;"
                           "UPDATE schedule SET \"内容\" = X'C3FFE5AD97' WHERE rowid = 5;");
         }},
        {"no made_days: a file written before the table existed",
         [](const fs::path& f) { return RunSql(f, "DROP TABLE made_days;"); }},
        {"made_days whose tree cannot be walked: its root made the root of its key's index",
         [](const fs::path& f) {
             return RunSql(f,
                           "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET rootpage = "
                           "(SELECT rootpage FROM sqlite_schema WHERE name = "
                           "'sqlite_autoindex_made_days_1') WHERE name = 'made_days';");
         },
         true, false},
        {"rowids spread over more than their range can count",
         [](const fs::path& f) {
             return RunSql(f,
                           "UPDATE schedule SET rowid = -5 WHERE rowid = 1;"
                           "UPDATE schedule SET rowid = 9223372036854775807 WHERE rowid = 2;"
                           "UPDATE made_days SET rowid = -5 WHERE rowid = 1;"
                           "UPDATE made_days SET rowid = 9223372036854775807 WHERE rowid = 3;");
         },
         true, false},
        {"made days as texts",
         [](const fs::path& f) {
             return RunSql(f, "UPDATE made_days SET \"开始日\" = '7x' WHERE rowid = 2;");
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const fs::path file = dir / "user.cds";
        ScheduleTable table = Mixed(3000, 7);
        table.moveTo(11);
        table.keepMadeDays(MadeDays{31, 30});
        ASSERT_TRUE(WriteTableFile(file, table));
        ASSERT_EQ(c.reshape(file), "");
        std::vector<ScheduleRecord> expected;
        ASSERT_TRUE(LoadTableFile(file, expected));
        FileResult result;
        bool fromPages = false;
        const std::vector<ScheduleRecord> records = FromImage(file, result, &fromPages);
        ASSERT_TRUE(result) << result.message;
        EXPECT_EQ(fromPages, c.fromPages);
        ASSERT_EQ(records.size(), expected.size());
        EXPECT_EQ(records, expected);
        for (size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(records[i].madeDays(), expected[i].madeDays()) << i;

        // One pass over the same bytes: the same records, handed over and made again, with
        // their kept days (operator== compares the made days too).
        const OnePass pass = ThroughImageRecords(ReadBytes(file));
        ASSERT_TRUE(pass.result) << pass.result.message;
        EXPECT_EQ(pass.fromPages, c.onePassFromPages);
        EXPECT_EQ(pass.visited, expected);
        EXPECT_EQ(pass.asked, expected);
    }
}

// Damage anywhere in the pages never reads outside the bytes, and a tree that leads back into
// itself is not walked for ever: such an image is left to SQLite, which reads what it can.
TEST(TablePages, DamagedPagesAreLeftToSQLiteWithoutHarm) {
    TempFolder dir;
    const fs::path file = dir / "user.cds";
    ASSERT_TRUE(WriteTableFile(file, Mixed(600, 3)));
    ASSERT_EQ(RunSql(file, "PRAGMA page_size = 512; VACUUM;"), "");
    const std::string bytes = ReadBytes(file);

    TablePages pages;
    ASSERT_TRUE(pages.open(bytes));
    const auto root = static_cast<uint32_t>(std::stoul(
        testing::QueryText(file, "SELECT rootpage FROM sqlite_schema WHERE name = 'schedule'")));
    std::vector<TablePages::Leaf> leaves;
    ASSERT_TRUE(pages.leaves(root, leaves));
    EXPECT_GT(leaves.size(), 10u);
    // The root is an interior page; its right-most child made the root itself.
    std::string loop = bytes;
    const size_t at = (root - 1) * 512;
    ASSERT_EQ(static_cast<unsigned char>(loop[at]), 0x05);
    for (int k = 0; k < 4; ++k) loop[at + 8 + k] = static_cast<char>(root >> (24 - 8 * k));
    ASSERT_TRUE(pages.open(loop));
    EXPECT_FALSE(pages.leaves(root, leaves));
    WriteBytes(dir / "loop.cds", loop);
    std::vector<ScheduleRecord> records, expected;
    bool fromPages = true;
    const bool read = LoadTableImage(loop, "loop.cds", records, &fromPages).ok;
    EXPECT_FALSE(fromPages);
    EXPECT_EQ(read, LoadTableFile(dir / "loop.cds", expected).ok);
    EXPECT_EQ(records, expected);

    // Random damage: each image is read or refused, never read past its end (the sanitizer
    // run of this test sees every byte read).
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = bytes;
        for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k)
            damaged[512 + rng() % (damaged.size() - 512)] = static_cast<char>(rng());
        records.clear();
        const FileResult r = LoadTableImage(damaged, "damaged.cds", records);
        if (!r) {
            EXPECT_TRUE(records.empty());
        }
        // The one pass reads it or refuses it too, and asks for nothing outside the bytes.
        const OnePass pass = ThroughImageRecords(damaged);
        EXPECT_EQ(pass.result.ok, r.ok);
    }
    EXPECT_FALSE(pages.open(bytes.substr(0, 99)));
    EXPECT_FALSE(pages.open(std::string(4096, '\0')));
}

}  // namespace
}  // namespace quillet
