// Table files of other shapes (tests/data/files, made by make_shaped_tables.py from small.cds)
// read with the rows SQLite reads. Damaged ones (made by make_damaged_tables.py from
// healthy.cds): a damaged page never reads as a shorter table; the start-up open repairs from the
// backup, or salvages every row SQLite still reads and keeps the damaged files aside; no save puts
// a table that lost records over a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/table_files.h"
#include "data/table_sql.h"
#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
namespace fs = std::filesystem;

const fs::path kFiles = QUILLET_TABLE_FIXTURES;

struct Fixture {
    const char* name;
    bool lostCounted;  // the rows lost lie between readable ones
};
const Fixture kDamaged[] = {
    {"first-leaf-zeroed.cds", true}, {"last-leaf-zeroed.cds", false}, {"child-loop.cds", false},
    {"cell-count.cds", true},        {"cell-pointer.cds", true},
};

std::vector<ScheduleRecord> Healthy() {
    std::vector<ScheduleRecord> records;
    EXPECT_TRUE(LoadTableFile(kFiles / "healthy.cds", records));
    EXPECT_EQ(records.size(), 120u);
    return records;
}

// Whether part holds records of whole in whole's order.
bool InOrderWithin(const std::vector<ScheduleRecord>& part,
                   const std::vector<ScheduleRecord>& whole) {
    size_t at = 0;
    for (const ScheduleRecord& r : part) {
        while (at < whole.size() && !(whole[at] == r)) ++at;
        if (at++ >= whole.size()) return false;
    }
    return true;
}

// The file with its -wal or -journal beside it, as a writer left them, in dir.
fs::path CopyShaped(const std::string& name, const fs::path& dir) {
    for (const char* side : {"", "-wal", "-journal"}) {
        const fs::path from = kFiles / (name + side);
        if (fs::exists(from))
            fs::copy_file(from, dir / (name + side), fs::copy_options::overwrite_existing);
    }
    return dir / name;
}

TEST(ShapedTables, AreReadWithTheRowsSqliteReads) {
    TempFolder dir;
    for (const char* name : {"wal.cds", "utf16.cds", "page-512.cds", "page-65536.cds",
                             "extra-index.cds", "column-order.cds", "hot-journal.cds"}) {
        const fs::path f = CopyShaped(name, dir.path());
        std::vector<ScheduleRecord> records;
        ASSERT_TRUE(LoadTableFile(f, records)) << name;
        const std::string expected = testing::QueryText(
            f,
            "SELECT group_concat(\"标记\" || '|' || \"主题\" || '|' || \"开始日期\", ';') FROM "
            "(SELECT * FROM schedule ORDER BY rowid)");
        std::string read;
        for (const ScheduleRecord& r : records) {
            if (!read.empty()) read += ';';
            read += r.text(Field::Key) + "|" + r.text(Field::Subject) + "|" +
                    r.asText(Field::StartDate);
        }
        EXPECT_EQ(read, expected) << name;
        // A row committed in the -wal file only, and a cut save played back.
        if (std::string(name) == "wal.cds") {
            EXPECT_EQ(records.size(), 7u);
        }
        if (std::string(name) == "hot-journal.cds") {
            EXPECT_EQ(records.size(), 6u);
            EXPECT_EQ(records[0].text(Field::Subject), "日程 0 例会");
        }
    }
}

TEST(DamagedTables, EveryDamageIsAnErrorNamingTheFile) {
    for (const Fixture& f : kDamaged) {
        std::vector<ScheduleRecord> records(1);
        const FileResult r = LoadTableFile(kFiles / f.name, records);
        EXPECT_FALSE(r) << f.name;
        EXPECT_NE(r.message.find(f.name), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("损坏"), std::string::npos) << r.message;
        EXPECT_TRUE(records.empty()) << f.name;
    }
}

class DamagedAtStartup : public ::testing::Test {
  protected:
    TempFolder dir;
    TableFiles files{dir.path()};
    FakeClock clock{EncodeDate(2027, 1, 3) + EncodeTime(9, 0, 0)};
    ScheduleTable table;
};

TEST_F(DamagedAtStartup, AReadableBackupRepairsIt) {
    const std::vector<ScheduleRecord> healthy = Healthy();
    for (const Fixture& f : kDamaged) {
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        fs::copy_file(kFiles / f.name, files.user());
        fs::copy_file(kFiles / "healthy.cds", files.backup());
        const OpenResult r = OpenScheduleAtStartup(table, files, clock);
        ASSERT_EQ(r.outcome, OpenOutcome::Repaired) << f.name << ": " << r.message;
        EXPECT_EQ(table.records(), healthy) << f.name;
        EXPECT_EQ(ReadBytes(r.keptAside), ReadBytes(kFiles / f.name)) << f.name;
    }
}

// Without a backup (or with a damaged one too), every row SQLite reads is taken, the damaged
// files go aside unchanged, and the message says how many were recovered and lost.
TEST_F(DamagedAtStartup, WithoutABackupEveryReadableRowIsSalvaged) {
    const std::vector<ScheduleRecord> healthy = Healthy();
    for (const bool damagedBackup : {false, true}) {
        for (const Fixture& f : kDamaged) {
            SCOPED_TRACE(std::string(f.name) + (damagedBackup ? " with a damaged backup" : ""));
            fs::remove_all(dir.path());
            fs::create_directories(dir.path());
            fs::copy_file(kFiles / f.name, files.user());
            if (damagedBackup) fs::copy_file(kFiles / "first-leaf-zeroed.cds", files.backup());
            const OpenResult r = OpenScheduleAtStartup(table, files, clock);
            ASSERT_EQ(r.outcome, OpenOutcome::Salvaged) << r.message;
            EXPECT_TRUE(r.ok());
            EXPECT_GT(table.recordCount(), 0u);
            EXPECT_LT(table.recordCount(), healthy.size());
            EXPECT_EQ(r.recovered, table.recordCount());
            EXPECT_TRUE(InOrderWithin(table.records(), healthy));
            if (f.lostCounted && !damagedBackup) {
                EXPECT_EQ(r.recovered + r.lost, healthy.size());
                EXPECT_FALSE(r.lostUncounted);
            }
            EXPECT_NE(r.message.find("救回 " + std::to_string(r.recovered) + " 条"),
                      std::string::npos)
                << r.message;
            // The new user.cds holds what was taken; the damaged file is kept as it was.
            std::vector<ScheduleRecord> reread;
            ASSERT_TRUE(LoadTableFile(files.user(), reread));
            EXPECT_EQ(reread, table.records());
            EXPECT_EQ(ReadBytes(r.keptAside), ReadBytes(kFiles / f.name));
            EXPECT_EQ(fs::exists(files.backup()), false);
            // A table that lost nothing since it was read is saved as usual.
            EXPECT_TRUE(SaveDirect(table, files));
            EXPECT_TRUE(SaveToBackup(table, files));
        }
    }
}

TEST_F(DamagedAtStartup, AFileThatIsNoTableIsLeftAloneAndALinkLoopIsSaid) {
    testing::WriteBytes(files.user(), std::string(8192, 'x'));
    OpenResult r = OpenScheduleAtStartup(table, files, clock);
    EXPECT_EQ(r.outcome, OpenOutcome::Failed);
    EXPECT_EQ(ReadBytes(files.user()), std::string(8192, 'x'));

    fs::remove(files.user());
    fs::create_symlink("loop", files.user());
    fs::create_symlink(kUserFileName, dir / "loop");
    r = OpenScheduleAtStartup(table, files, clock);
    EXPECT_EQ(r.outcome, OpenOutcome::Failed);
    EXPECT_NE(r.message.find("循环的符号链接"), std::string::npos) << r.message;
    EXPECT_TRUE(fs::is_symlink(files.user()));
}

// The last guard of the writes: records, when assigned, deleted since, and whether the
// write is refused.
TEST(ShrinkGuard, ATableThatLostRecordsIsNeverWrittenOverAFile) {
    TempFolder dir;
    const fs::path there = dir / "user.cds";
    ASSERT_TRUE(WriteEmptyTableFile(there));
    struct Case {
        size_t records, assigned, deleted;
        bool refused;
    };
    const Case cases[] = {
        {20000, 20000, 0, false}, {19990, 20000, 10, false}, {20005, 20000, 0, false},
        {0, 20000, 0, true},      {1, 20000, 0, true},       {19990, 20000, 9, true},
    };
    for (const Case& c : cases) {
        const FileResult r = tablesql::GuardShrink(there, c.records, c.assigned, c.deleted);
        EXPECT_EQ(!r, c.refused) << c.records << "/" << c.assigned << "/" << c.deleted;
        if (!r) {
            EXPECT_NE(r.message.find("user.cds"), std::string::npos);
        }
        // A new file replaces nothing.
        EXPECT_TRUE(tablesql::GuardShrink(dir / "new.cds", c.records, c.assigned, c.deleted));
    }
    // Deletions one by one count; a copy carries its source's count.
    ScheduleTable t;
    std::vector<ScheduleRecord> three(3);
    t.assign(three);
    t.deleteRecord();
    ScheduleTable copy;
    copy.assignCopyOf(t);
    EXPECT_EQ(copy.assignedCount(), 3u);
    EXPECT_EQ(copy.deletedSinceAssign(), 1u);
    EXPECT_TRUE(tablesql::GuardShrink(there, copy));
}

}  // namespace
}  // namespace quillet
