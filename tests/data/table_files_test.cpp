#include "data/table_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <random>

#include "core/helpers.h"
#include "core/regular_file.h"
#include "tests/data/temp_folder.h"

namespace quillet {
namespace {

using testing::QueryText;
using testing::ReadBytes;
using testing::RunSql;
using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

// n records "<tag>0", "<tag>1", ... with every kind of value.
ScheduleTable Sample(int n, const std::string& tag, size_t contentBytes = 20) {
    ScheduleTable t;
    for (int i = 0; i < n; ++i) {
        t.append();
        const std::string subject = tag + std::to_string(i);
        t.setText(Field::Active, i % 3 ? "√" : "▉");
        t.setText(Field::Subject, subject);
        t.setText(Field::Content, "第一行\r\n【紧急】𠀀" + std::string(contentBytes, 'c'));
        t.setDate(Field::StartDate, EncodeDate(2024, 1, 1) + i);
        t.setDate(Field::EndDate, EncodeDate(2024, 1, 2) + i);
        t.setDate(Field::Time, EncodeTime(12, 0, i % 60));
        t.setText(Field::Daily, i % 2 ? "√" : "");
        t.setText(Field::SoundPath, "/音乐/提醒.wav");
        if (i % 2) t.setDate(Field::RemindedAt, EncodeDate(2024, 2, 1) + EncodeTime(8, 5, 0));
        t.setText(Field::Key, MakeRecordKey(subject, 1000 + i));
        t.post();
    }
    return t;
}

std::vector<ScheduleRecord> Load(const fs::path& file) {
    std::vector<ScheduleRecord> records;
    EXPECT_TRUE(LoadTableFile(file, records)) << file;
    return records;
}

// --- damaged files --------------------------------------------------------------------------

std::string ColumnsSql(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "\"" : ", \"") + n + "\" TEXT";
    return s;
}

std::vector<std::string> FieldNames() {
    std::vector<std::string> names;
    for (const FieldInfo& f : kFields) names.emplace_back(f.name);
    return names;
}

std::string FieldsTableSql(const std::vector<std::string>& names) {
    std::string s = "CREATE TABLE fields(name TEXT, type TEXT, width INTEGER);";
    for (const auto& n : names) {
        const auto f = FieldByName(n);
        s += "INSERT INTO fields VALUES('" + n + "','" +
             std::string(f ? InfoOf(*f).typeName : "text") + "'," +
             std::to_string(f ? InfoOf(*f).width : 10) + ");";
    }
    return s;
}

// A file of another layout made with plain SQL.
void WriteLayout(const fs::path& file, const std::vector<std::string>& columns,
                 const std::string& table = "schedule", bool withFields = true) {
    fs::remove(file);
    const std::string err =
        RunSql(file, "CREATE TABLE " + table + "(" + ColumnsSql(columns) + ");" +
                         (withFields ? FieldsTableSql(columns) : std::string()) + "INSERT INTO " +
                         table + "(\"主题\") VALUES('x');");
    ASSERT_EQ(err, "");
}

struct Damage {
    const char* name;
    std::function<void(const fs::path&)> make;
};

const std::vector<Damage>& Damages() {
    static const std::vector<Damage> damages = {
        {"zero-length", [](const fs::path& f) { WriteBytes(f, ""); }},
        {"random bytes",
         [](const fs::path& f) {
             std::mt19937 gen(7);
             std::string bytes(9000, '\0');
             for (char& c : bytes) c = static_cast<char>(gen());
             WriteBytes(f, bytes);
         }},
        {"truncated",
         [](const fs::path& f) {
             ASSERT_TRUE(WriteTableFile(f, Sample(300, "t", 400)));
             const std::string bytes = ReadBytes(f);
             WriteBytes(f, bytes.substr(0, bytes.size() / 2));
         }},
        {"a part of a page at the end, and a page count not kept",
         [](const fs::path& f) {
             ASSERT_TRUE(WriteTableFile(f, Sample(300, "t", 400)));
             std::string bytes = ReadBytes(f) + std::string(100, '\0');
             bytes[92] = static_cast<char>(bytes[92] ^ 1);  // the count's "valid for" differs
             WriteBytes(f, bytes);
         }},
        {"header only",
         [](const fs::path& f) {
             ASSERT_TRUE(WriteTableFile(f, Sample(300, "t", 400)));
             WriteBytes(f, ReadBytes(f).substr(0, 100));
         }},
        {"no key column",
         [](const fs::path& f) {
             auto names = FieldNames();
             names.pop_back();
             WriteLayout(f, names);
         }},
        {"extra column",
         [](const fs::path& f) {
             auto names = FieldNames();
             names.push_back("备注");
             WriteLayout(f, names);
         }},
        {"columns out of order",
         [](const fs::path& f) {
             auto names = FieldNames();
             std::swap(names[1], names[2]);
             WriteLayout(f, names);
         }},
        {"wrong table name", [](const fs::path& f) { WriteLayout(f, FieldNames(), "records"); }},
        {"no fields table",
         [](const fs::path& f) { WriteLayout(f, FieldNames(), "schedule", false); }},
        {"fields table disagrees",
         [](const fs::path& f) {
             ASSERT_TRUE(WriteTableFile(f, Sample(2, "w")));
             ASSERT_EQ(RunSql(f, "UPDATE fields SET width=40 WHERE name='主题'"), "");
         }},
    };
    return damages;
}

// --- format ---------------------------------------------------------------------------------

TEST(TableFiles, RoundTripKeepsEveryValueAndTheStoredOrder) {
    TempFolder dir;
    const ScheduleTable table = Sample(5, "会议");
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", table));
    EXPECT_EQ(Load(dir / "user.cds"), table.records());
    EXPECT_FALSE(fs::exists(TempPathFor(dir / "user.cds")));
    EXPECT_FALSE(fs::exists(dir / "user.cds-journal"));
}

// A large table reads back as written: the records, their order and their kept days.
TEST(TableFiles, LargeTablesReadWhatWasWritten) {
    TempFolder dir;
    ScheduleTable table = Sample(45001, "例");
    table.moveTo(17);
    table.keepMadeDays(MadeDays{31, 31});
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", table));
    EXPECT_EQ(Load(dir / "user.cds"), table.records());
    std::vector<ScheduleRecord> records;

    // A made_days row another program changed, and one it moved to the end.
    ASSERT_EQ(RunSql(dir / "user.cds",
                     "UPDATE made_days SET \"开始日\" = 30, \"结束日\" = 30 WHERE rowid = 40001;"
                     "CREATE TABLE moved AS SELECT * FROM made_days WHERE rowid = 18;"
                     "DELETE FROM made_days WHERE rowid = 18;"
                     "INSERT INTO made_days SELECT * FROM moved; DROP TABLE moved;"),
              "");
    ASSERT_TRUE(LoadTableFile(dir / "user.cds", records));
    ASSERT_EQ(records.size(), table.recordCount());
    EXPECT_EQ(records[17].madeDays(), (MadeDays{31, 31}));
    EXPECT_EQ(records[40000].madeDays(), (MadeDays{30, 30}));
    EXPECT_EQ(records[40001].madeDays(), table.record(40001).madeDays());
    ASSERT_TRUE(WriteTableFile(dir / "user.cds", table));

    // Rows deleted by another program leave rowids without rows.
    ASSERT_EQ(RunSql(dir / "user.cds", "DELETE FROM schedule WHERE rowid % 3 = 0 OR rowid < 5"),
              "");
    std::vector<ScheduleRecord> expected;
    for (size_t i = 0; i < table.recordCount(); ++i)
        if ((i + 1) % 3 != 0 && i + 1 >= 5) expected.push_back(table.record(i));
    EXPECT_EQ(Load(dir / "user.cds"), expected);
}

TEST(TableFiles, ValuesAreStoredAsTheFixedTexts) {
    TempFolder dir;
    SetDateSeparators("/");  // the stored form does not follow the locale's separator
    ScheduleTable t = Sample(2, "s");
    t.first();
    t.clearField(Field::EndDate);
    ASSERT_TRUE(WriteTableFile(dir / "u.cds", t));
    SetDateSeparators("-");
    const fs::path f = dir / "u.cds";
    EXPECT_EQ(QueryText(f, "SELECT 开始日期 FROM schedule ORDER BY rowid"), "2024-01-01");
    EXPECT_EQ(QueryText(f, "SELECT typeof(结束日期) || ':' || 结束日期 FROM schedule"), "text:");
    EXPECT_EQ(QueryText(f, "SELECT 时间 FROM schedule WHERE rowid=2"), "12:00:01");
    EXPECT_EQ(QueryText(f, "SELECT 已提醒日期时间 FROM schedule WHERE rowid=2"),
              "2024-02-01 08:05:00");
    EXPECT_EQ(QueryText(f, "SELECT 已提醒日期时间 FROM schedule WHERE rowid=1"), "");
    EXPECT_EQ(QueryText(f, "SELECT 标记 FROM schedule WHERE rowid=2"), "s1　－－(1001)");
    EXPECT_EQ(QueryText(f, "SELECT count(*) FROM fields"), "14");
}

TEST(TableFiles, ForeignValuesAreReadSafely) {
    TempFolder dir;
    const fs::path f = dir / "u.cds";
    // Another tool may write NULLs (the first row has only a subject), the other separator,
    // short forms, bad dates, bad UTF-8 and over-long texts.
    WriteLayout(f, FieldNames());
    ASSERT_EQ(RunSql(f,
                     "INSERT INTO schedule(开始日期, 结束日期, 时间, 已提醒日期时间, 主题, 内容) "
                     "VALUES('2012/5/1', '不是日期', '8:05', '2012/05/01 10:00:00', "
                     "CAST(X'41FF42' AS TEXT), '" +
                         std::string(1200, 'x') + "');"),
              "");
    const auto records = Load(f);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text(Field::Subject), "x");
    EXPECT_TRUE(records[0].isEmpty(Field::StartDate));
    EXPECT_TRUE(records[0].isEmpty(Field::Key));
    const ScheduleRecord& r = records[1];
    EXPECT_EQ(r.date(Field::StartDate), EncodeDate(2012, 5, 1));
    EXPECT_EQ(r.date(Field::EndDate), 0.0);  // unreadable: day 0, as the loose reader says
    EXPECT_EQ(r.asText(Field::Time), "08:05:00");
    EXPECT_EQ(r.asText(Field::RemindedAt), "2012-05-01 10:00:00");
    EXPECT_EQ(r.text(Field::Subject),
              "A\xEF\xBF\xBD"
              "B");
    EXPECT_EQ(r.text(Field::Content).size(), 1000u);

    // Texts stored as UTF-16 by another tool, and a number where a text belongs, read as the
    // same texts.
    for (const char* encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        fs::remove(f);
        ASSERT_EQ(RunSql(f, std::string("PRAGMA encoding='") + encoding + "';" +
                                "CREATE TABLE schedule(" + ColumnsSql(FieldNames()) + ");" +
                                FieldsTableSql(FieldNames()) +
                                "INSERT INTO schedule(主题, 每天, 开始日期, 激活) "
                                "VALUES('会议𠀀', 3, '2024-01-05', '√');"),
                  "");
        const auto read = Load(f);
        ASSERT_EQ(read.size(), 1u) << encoding;
        EXPECT_EQ(read[0].text(Field::Subject), "会议𠀀") << encoding;
        EXPECT_EQ(read[0].text(Field::Daily), "3") << encoding;
        EXPECT_EQ(read[0].text(Field::Active), "√") << encoding;
        EXPECT_EQ(read[0].date(Field::StartDate), EncodeDate(2024, 1, 5)) << encoding;
    }
}

// Twelve-hour times are read as what they say; a time nothing reads is kept as it stands and
// written back unchanged. The days a window was made with travel in a table of their own,
// which a file of the older layout lacks and which leaves the schedule's layout as it was.
TEST(TableFiles, TimeTextsAndMadeDaysTravelWithTheFile) {
    TempFolder dir;
    const fs::path f = dir / "u.cds";
    WriteLayout(f, FieldNames());
    ASSERT_EQ(RunSql(f,
                     "DELETE FROM schedule;"
                     "INSERT INTO schedule(标记, 开始日期, 结束日期, 时间) VALUES"
                     "('a', '2026-04-30', '2026-04-30', '下午 3:05:00'),"
                     "('b', '2026-04-30', '2026-04-30', '12:00:00 PM'),"
                     "('c', '2026-04-30', '2026-04-30', 'abc'),"
                     "('d', '2026-04-30', '2026-04-30', '25:61:00');"),
              "");
    auto records = Load(f);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].asText(Field::Time), "15:05:00");
    EXPECT_EQ(records[1].asText(Field::Time), "12:00:00");
    for (size_t i : {2u, 3u}) {
        EXPECT_TRUE(records[i].timeUnreadable());
        EXPECT_FALSE(records[i].date(Field::Time));
    }
    EXPECT_FALSE(records[0].timeUnreadable());
    EXPECT_EQ(records[0].madeDays(), (MadeDays{30, 30}));  // no kept days: the window's

    ScheduleTable t;
    t.assign(records);
    t.moveTo(1);
    t.keepMadeDays({30, 31});
    ASSERT_TRUE(WriteTableFile(f, t));
    ASSERT_TRUE(CheckTableFile(f));
    EXPECT_EQ(QueryText(f, "SELECT group_concat(时间, '|') FROM schedule"),
              "15:05:00|12:00:00|abc|25:61:00");
    EXPECT_EQ(QueryText(f,
                        "SELECT 开始日 || '-' || 结束日 || ' ' || 开始日期 FROM made_days "
                        "WHERE 标记 = 'b'"),
              "30-31 2026-04-30");
    records = Load(f);
    EXPECT_EQ(records, t.records());
    EXPECT_EQ(records[1].madeDays(), (MadeDays{30, 31}));
    EXPECT_EQ(records[2].asText(Field::Time), "abc");
    // Once the window is changed by anything but the roll, its own days count.
    records[1].setText(Field::StartDate, "2026-06-10");
    records[1].setText(Field::EndDate, "2026-06-12");
    EXPECT_EQ(records[1].madeDays(), (MadeDays{10, 12}));
}

TEST(TableFiles, DamagedAndForeignFilesAreRefusedWithTheirName) {
    TempFolder dir;
    for (const Damage& d : Damages()) {
        const fs::path f = dir / "bad.cds";
        d.make(f);
        std::vector<ScheduleRecord> records(1);
        const FileResult r = LoadTableFile(f, records);
        EXPECT_FALSE(r) << d.name;
        EXPECT_NE(r.message.find("bad.cds"), std::string::npos) << r.message;
        EXPECT_TRUE(records.empty()) << d.name;
        EXPECT_FALSE(CheckTableFile(f)) << d.name;
    }
    EXPECT_FALSE(CheckTableFile(dir / "missing.cds"));
}

// --- start-up open --------------------------------------------------------------------------

class StartupOpen : public ::testing::Test {
  protected:
    TempFolder dir;
    TableFiles files{dir.path()};
    FakeClock clock{EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9)};
    ScheduleTable table;

    std::vector<fs::path> Entries() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(StartupOpen, OpensUserFileOrBackupAndRemembersIt) {
    ASSERT_TRUE(WriteTableFile(files.user(), Sample(3, "u")));
    ASSERT_TRUE(WriteTableFile(files.backup(), Sample(2, "b")));
    OpenResult r = OpenScheduleAtStartup(table, files, clock);
    EXPECT_EQ(r.outcome, OpenOutcome::Opened);
    EXPECT_EQ(table.recordCount(), 3u);
    EXPECT_EQ(table.fileName(), files.user());

    fs::remove(files.user());
    r = OpenScheduleAtStartup(table, files, clock);
    EXPECT_EQ(r.outcome, OpenOutcome::OpenedBackup);
    EXPECT_EQ(table.records(), Sample(2, "b").records());
    EXPECT_EQ(table.fileName(), files.backup());
    // The first roll-forward pass writes user.cds again; the close writes back to the backup.
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_EQ(Load(files.user()), table.records());
    table.first();
    table.setText(Field::Subject, "changed");
    ASSERT_TRUE(SaveToOwnFile(table));
    EXPECT_EQ(Load(files.backup())[0].text(Field::Subject), "changed");

    fs::remove(files.user());
    fs::remove(files.backup());
    r = OpenScheduleAtStartup(table, files, clock);
    EXPECT_EQ(r.outcome, OpenOutcome::NoFiles);
    EXPECT_NE(r.message.find("user.cds"), std::string::npos);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(table.fileName().empty());
    EXPECT_FALSE(SaveToOwnFile(table));
}

TEST_F(StartupOpen, UnreadableUserFileIsKeptAsideAndReplacedByTheBackup) {
    const ScheduleTable backup = Sample(4, "b");
    for (const Damage& d : Damages()) {
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        ASSERT_TRUE(WriteTableFile(files.backup(), backup));
        d.make(files.user());
        const std::string damaged = ReadBytes(files.user());

        const OpenResult r = OpenScheduleAtStartup(table, files, clock);
        ASSERT_EQ(r.outcome, OpenOutcome::Repaired) << d.name << ": " << r.message;
        EXPECT_EQ(r.keptAside, dir / "user.cds.damaged-20240305-140709");
        EXPECT_EQ(ReadBytes(r.keptAside), damaged) << d.name;
        EXPECT_EQ(ReadBytes(files.user()), ReadBytes(files.backup()));
        EXPECT_EQ(table.records(), backup.records());
        EXPECT_EQ(table.fileName(), files.user());
        // The message of the repair names the backup's date.
        EXPECT_EQ(r.backupTime, ModifiedTimeText(files.backup()));
        EXPECT_EQ(r.backupTime.size(), 19u);
    }
    // A second repair in the same second does not overwrite the first one kept aside.
    WriteBytes(files.user(), "junk");
    const OpenResult again = OpenScheduleAtStartup(table, files, clock);
    ASSERT_EQ(again.outcome, OpenOutcome::Repaired);
    EXPECT_EQ(again.keptAside, dir / "user.cds.damaged-20240305-140709-2");
}

TEST_F(StartupOpen, ANewerBackupWithOtherRecordsIsOfferedAndNothingIsLost) {
    // An add wrote the backup, then the program died before user.cds was written.
    const ScheduleTable older = Sample(2, "u"), newer = Sample(3, "u");
    struct Case {
        const char* name;
        std::optional<bool> answer;  // nothing: no one to ask
    };
    for (const Case& c :
         {Case{"taken", true}, Case{"turned down", false}, Case{"no question", {}}}) {
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        ASSERT_TRUE(WriteTableFile(files.user(), older));
        ASSERT_TRUE(WriteTableFile(files.backup(), newer));
        std::vector<NewerBackupFound> asked;
        ChooseNewerBackup choose;
        if (c.answer)
            choose = [&](const NewerBackupFound& f) {
                asked.push_back(f);
                return *c.answer;
            };
        const OpenResult r = OpenScheduleAtStartup(table, files, clock, choose);
        if (c.answer) {
            ASSERT_EQ(asked.size(), 1u) << c.name;
            EXPECT_EQ(asked[0].backupTime, ModifiedTimeText(files.backup()));
            EXPECT_EQ(asked[0].userTime.size(), 19u);
        }
        if (c.answer == true) {
            EXPECT_EQ(r.outcome, OpenOutcome::NewerBackup);
            EXPECT_EQ(table.records(), newer.records());
            EXPECT_EQ(Load(files.user()), newer.records());
            EXPECT_EQ(r.keptAside, dir / "user.cds.older-20240305-140709");
            EXPECT_EQ(r.keptAside, asked[0].userAside);
            EXPECT_EQ(Load(r.keptAside), older.records());
        } else {
            EXPECT_EQ(r.outcome, OpenOutcome::Opened) << c.name;
            EXPECT_EQ(table.records(), older.records());
            // The next backup write would overwrite the newer records: a copy stays.
            EXPECT_EQ(r.keptAside, dir / "user_bak.cds.newer-20240305-140709");
            EXPECT_EQ(Load(r.keptAside), newer.records());
        }
        EXPECT_EQ(table.fileName(), files.user());
    }

    // The usual moments leave the backup newer with the same records, or older: no question.
    for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
    ASSERT_TRUE(WriteTableFile(files.user(), newer));
    ASSERT_TRUE(WriteTableFile(files.backup(), newer));
    ASSERT_TRUE(WriteTableFile(files.user(), older));  // a scan tick after the add
    int questions = 0;
    const ChooseNewerBackup count = [&](const NewerBackupFound&) { return ++questions, true; };
    EXPECT_EQ(OpenScheduleAtStartup(table, files, clock, count).outcome, OpenOutcome::Opened);
    ASSERT_TRUE(WriteTableFile(files.backup(), older));  // a close: user.cds, then the backup
    EXPECT_EQ(OpenScheduleAtStartup(table, files, clock, count).outcome, OpenOutcome::Opened);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(table.records(), older.records());
    EXPECT_EQ(Entries(), (std::vector<fs::path>{"user.cds", "user_bak.cds"}));
}

TEST_F(StartupOpen, RescueFilesAreWrittenFoundTakenInOrKept) {
    TempFolder elsewhere;
    ASSERT_TRUE(WriteTableFile(files.user(), Sample(1, "u")));
    const ScheduleTable unsaved = Sample(4, "r");
    fs::path first, second;
    ASSERT_TRUE(WriteRescueFile(unsaved, elsewhere / "Quillet", clock, first));
    ASSERT_TRUE(WriteRescueFile(Sample(2, "s"), elsewhere / "Quillet", clock, second));
    EXPECT_EQ(first, elsewhere / "Quillet" / "user.cds.rescue-20240305-140709");
    EXPECT_EQ(second, elsewhere / "Quillet" / "user.cds.rescue-20240305-140709-2");
    EXPECT_EQ(FindRescueFiles(elsewhere / "Quillet"), (std::vector<fs::path>{first, second}));
    EXPECT_TRUE(FindRescueFiles(dir / "none").empty());

    fs::path aside;
    ASSERT_TRUE(RestoreRescueFile(table, files, first, clock, aside));
    EXPECT_EQ(table.records(), unsaved.records());
    EXPECT_EQ(Load(files.user()), unsaved.records());
    EXPECT_EQ(aside, dir / "user.cds.replaced-20240305-140709");
    EXPECT_EQ(Load(aside), Sample(1, "u").records());
    EXPECT_FALSE(fs::exists(first));

    fs::path kept;
    ASSERT_TRUE(KeepRescueFile(second, kept));
    EXPECT_EQ(Load(kept), Sample(2, "s").records());
    EXPECT_TRUE(FindRescueFiles(elsewhere / "Quillet").empty());

    // A rescue file that cannot be read changes nothing.
    WriteBytes(elsewhere / "Quillet" / "user.cds.rescue-20240306-000000", "junk");
    const auto before = Entries();
    EXPECT_FALSE(RestoreRescueFile(
        table, files, elsewhere / "Quillet" / "user.cds.rescue-20240306-000000", clock, aside));
    EXPECT_EQ(Entries(), before);
    EXPECT_EQ(table.records(), unsaved.records());
}

TEST_F(StartupOpen, AFifoOrADeviceIsTreatedAsADamagedFile) {
    // Never opened: a FIFO would block start-up for ever. The user file is kept aside and
    // replaced by the backup; a backup that is not a regular file is not read either.
    const ScheduleTable backup = Sample(2, "b");
    const std::function<void(const fs::path&)> makes[] = {
        [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
        [](const fs::path& f) { fs::create_symlink("/dev/zero", f); },
    };
    for (const auto& make : makes) {
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        ASSERT_TRUE(WriteTableFile(files.backup(), backup));
        make(files.user());
        const auto type = fs::symlink_status(files.user()).type();
        const OpenResult r = OpenScheduleAtStartup(table, files, clock);
        ASSERT_EQ(r.outcome, OpenOutcome::Repaired) << r.message;
        EXPECT_EQ(fs::symlink_status(r.keptAside).type(), type);
        EXPECT_EQ(table.records(), backup.records());
        EXPECT_EQ(ReadBytes(files.user()), ReadBytes(files.backup()));

        // A readable user.cds is opened; a newer backup that is no regular file is not read.
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        ASSERT_TRUE(WriteTableFile(files.user(), backup));
        make(files.backup());
        int asked = 0;
        const OpenResult opened = OpenScheduleAtStartup(
            table, files, clock, [&](const NewerBackupFound&) { return ++asked, true; });
        EXPECT_EQ(opened.outcome, OpenOutcome::Opened);
        EXPECT_EQ(asked, 0);

        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        make(files.backup());
        const OpenResult noBackup = OpenScheduleAtStartup(table, files, clock);
        EXPECT_EQ(noBackup.outcome, OpenOutcome::Failed);
        EXPECT_NE(noBackup.message.find("不是普通文件"), std::string::npos) << noBackup.message;
        EXPECT_EQ(fs::symlink_status(files.backup()).type(), type);
    }
}

TEST_F(StartupOpen, NothingReadableChangesNothing) {
    struct Case {
        const char* name;
        bool user, backup;  // which files exist (damaged)
    };
    for (const Case& c : {Case{"both damaged", true, true}, Case{"no backup", true, false},
                          Case{"only a damaged backup", false, true}}) {
        for (const Damage& d : {Damages()[0], Damages()[2], Damages()[4]}) {
            for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
            if (c.user) d.make(files.user());
            if (c.backup) d.make(files.backup());
            const auto before = Entries();
            const std::string userBytes = c.user ? ReadBytes(files.user()) : "";
            const std::string backupBytes = c.backup ? ReadBytes(files.backup()) : "";

            const OpenResult r = OpenScheduleAtStartup(table, files, clock);
            EXPECT_EQ(r.outcome, OpenOutcome::Failed) << c.name << " / " << d.name;
            EXPECT_FALSE(r.ok());
            EXPECT_NE(r.message.find("user.cds"), std::string::npos) << r.message;
            if (c.backup) {
                EXPECT_NE(r.message.find("user_bak.cds"), std::string::npos);
                EXPECT_EQ(ReadBytes(files.backup()), backupBytes);
            }
            EXPECT_EQ(Entries(), before) << c.name;
            if (c.user) {
                EXPECT_EQ(ReadBytes(files.user()), userBytes);
            }
            EXPECT_TRUE(table.isEmpty());
        }
    }
}

// --- saves ----------------------------------------------------------------------------------

class Saving : public ::testing::Test {
  protected:
    void SetUp() override {
        SetDateSeparators("-");
        ASSERT_TRUE(WriteEmptyTableFile(files.templ()));
        ASSERT_TRUE(WriteTableFile(files.user(), Sample(3, "r")));
        ASSERT_TRUE(OpenScheduleAtStartup(table, files, clock).ok());
    }
    TempFolder dir;
    TableFiles files{dir.path()};
    FakeClock clock{EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9)};
    ScheduleTable table;
};

TEST_F(Saving, SaveSizeRewritesThroughTheTemplateAndKeepsTheCurrentRecord) {
    table.locate(table.record(1).text(Field::Key));
    table.setText(Field::RemindedAt, "2012/05/01 10:00:00");
    table.clearField(Field::StartDate);
    const std::string key = table.text(Field::Key);
    int resets = 0;
    table.subscribe([&](TableChange c, size_t) { resets += c == TableChange::Reset; });

    ASSERT_TRUE(save_size(table, files, clock));
    EXPECT_EQ(resets, 1);  // one refresh of the grid for the whole re-save
    EXPECT_EQ(table.text(Field::Key), key);
    EXPECT_EQ(table.recNo(), 1u);
    EXPECT_EQ(table.asText(Field::RemindedAt), "2012-05-01 10:00:00");
    // An empty start date goes through the loose reader like every copy: a year back.
    EXPECT_EQ(table.date(Field::StartDate), EncodeDate(2024, 3, 5) - 365);
    EXPECT_EQ(Load(files.user()), table.records());
    EXPECT_EQ(table.fileName(), files.user());

    // With every record gone the re-save writes an empty table.
    while (!table.isEmpty()) table.deleteRecord();
    ASSERT_TRUE(save_size(table, files, clock));
    EXPECT_TRUE(Load(files.user()).empty());
}

TEST_F(Saving, SaveSizeRetriesTheTemplateOnceAndThenLeavesEverythingAsItWas) {
    const std::string userBytes = ReadBytes(files.user());
    const auto records = table.records();
    table.locate(records[2].text(Field::Key));
    for (const Damage& d : {Damage{"missing", [](const fs::path& f) { fs::remove(f); }},
                            Damages()[1], Damages()[4]}) {
        d.make(files.templ());
        std::vector<int> waits;
        const FileResult r = save_size(table, files, clock, [&](int ms) { waits.push_back(ms); });
        EXPECT_FALSE(r) << d.name;
        EXPECT_NE(r.message.find("field_load.cds"), std::string::npos) << r.message;
        EXPECT_EQ(waits, std::vector<int>{500}) << d.name;
        EXPECT_EQ(ReadBytes(files.user()), userBytes);
        EXPECT_EQ(table.records(), records);
        EXPECT_EQ(table.recNo(), 2u);
    }
    // A template that is back by the retry is used.
    const FileResult r = save_size(table, files, clock,
                                   [&](int) { ASSERT_TRUE(WriteEmptyTableFile(files.templ())); });
    EXPECT_TRUE(r) << r.message;
    // Without a wait callback the retry simply follows at once.
    fs::remove(files.templ());
    EXPECT_FALSE(save_size(table, files, clock));
}

TEST_F(Saving, FailedWritesLeaveFileAndMemoryAsTheyWere) {
    const std::string userBytes = ReadBytes(files.user());
    ASSERT_TRUE(SaveToBackup(table, files));
    const std::string backupBytes = ReadBytes(files.backup());
    table.first();
    table.setText(Field::Subject, "new");
    const auto records = table.records();

    // Something in the way of the temporary file (a folder cannot be replaced by a file). The
    // user file is made to look changed by another program, so that it too is written whole.
    fs::last_write_time(files.user(), fs::last_write_time(files.user()) + std::chrono::seconds(1));
    for (const fs::path& target : {files.user(), files.backup()})
        fs::create_directories(TempPathFor(target) / "x");
    for (const FileResult& r :
         {SaveDirect(table, files), SaveToBackup(table, files), save_size(table, files, clock)}) {
        EXPECT_FALSE(r);
        EXPECT_NE(r.message.find(".cds"), std::string::npos) << r.message;
        // The user's file, what happened in Chinese, SQLite's text after it; never our
        // temporary name.
        EXPECT_EQ(r.message.find(".tmp"), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("：路径是一个文件夹（"), std::string::npos) << r.message;
    }
    EXPECT_EQ(ReadBytes(files.user()), userBytes);
    EXPECT_EQ(ReadBytes(files.backup()), backupBytes);
    EXPECT_EQ(table.records(), records);

    // A folder that does not exist.
    TableFiles nowhere(dir / "gone");
    EXPECT_FALSE(SaveDirect(table, nowhere));
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

// The rows of both tables as text, in stored order, made_days by key.
std::string Contents(const fs::path& file) {
    std::string columns;
    for (const FieldInfo& f : kFields)
        columns += (columns.empty() ? "\"" : "||'|'||\"") + std::string(f.name) + "\"";
    return QueryText(file, "SELECT " + columns + " FROM schedule ORDER BY rowid") + "\n--\n" +
           QueryText(file, "SELECT * FROM made_days ORDER BY 1") + "\n--\n" +
           QueryText(file, "SELECT * FROM imported_events ORDER BY 1");
}

ino_t InodeOf(const fs::path& file) {
    struct stat st {};
    ::stat(file.c_str(), &st);
    return st.st_ino;
}

// The lunar_choices rows as text by key, or "<error>" without the table.
std::string LunarRows(const fs::path& file) {
    return QueryText(
        file,
        "SELECT ifnull(group_concat(\"标记\"||':'||\"闰月\"||\"缺日\"||\"三十\", ' '),'')"
        " FROM (SELECT * FROM lunar_choices ORDER BY 1)");
}

RecordRules LunarRules(LeapMonthChoice leap, MissingDayChoice missing, bool thirtieth = false) {
    RecordRules rules;
    rules.lunar = RecordLunarChoice{leap, missing, thirtieth};
    return rules;
}

// The lunar choices live in a table of their own that only a table with choices has: saves in
// place keep its rows as a whole write would, and a row that does not read costs its record
// nothing but the choice.
TEST_F(Saving, LunarChoicesTravelInTheirOwnTable) {
    ASSERT_TRUE(WriteTableFile(files.user(), Sample(10, "l")));
    ASSERT_TRUE(OpenScheduleAtStartup(table, files, clock).ok());
    const std::string key1 = table.record(1).text(Field::Key);
    const std::string key2 = table.record(2).text(Field::Key);
    // The file written before any choice, as older copies write it: no table.
    EXPECT_EQ(LunarRows(files.user()), "<error>");
    const ino_t inode = InodeOf(files.user());
    table.moveTo(1);
    table.setRules(LunarRules(LeapMonthChoice::Both, MissingDayChoice::SkipYear));
    table.moveTo(2);
    table.setRules(LunarRules(LeapMonthChoice::LeapElseOrdinary, MissingDayChoice::LastDay, true));
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_EQ(InodeOf(files.user()), inode) << "written whole";
    EXPECT_EQ(LunarRows(files.user()), key1 + ":210 " + key2 + ":101");
    EXPECT_EQ(Load(files.user()), table.records());
    const fs::path whole = dir / "whole.cds";
    ASSERT_TRUE(WriteTableFile(whole, table));
    EXPECT_EQ(LunarRows(whole), LunarRows(files.user()));

    // Back to the default: no row; a deleted record's row goes with it.
    table.moveTo(1);
    table.setRules(RecordRules{});
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_EQ(LunarRows(files.user()), key2 + ":101");
    table.moveTo(2);
    table.deleteRecord();
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_EQ(LunarRows(files.user()), "");
    EXPECT_EQ(Load(files.user()), table.records());

    // A row of values no choice has (a later program's, a hand edit).
    ASSERT_TRUE(WriteTableFile(whole, table));
    EXPECT_EQ(LunarRows(whole), "<error>");
    ASSERT_EQ(testing::RunSql(whole,
                              "CREATE TABLE lunar_choices(\"标记\" TEXT PRIMARY KEY, "
                              "\"闰月\" INTEGER, \"缺日\" INTEGER, \"三十\" INTEGER);"
                              "INSERT INTO lunar_choices VALUES('" +
                                  key1 + "', 7, 0, 0);"),
              "");
    const std::vector<ScheduleRecord> back = Load(whole);
    EXPECT_EQ(back, table.records());
}

TEST_F(Saving, SavesWriteTheChangedRecordsInPlaceAndLeaveWhatAWholeWriteWould) {
    {
        auto records = Sample(40, "s").records();
        for (const size_t i : {4u, 8u, 9u}) records[i].setImportedUid("uid-" + std::to_string(i));
        ScheduleTable imported;
        imported.assign(records);
        ASSERT_TRUE(WriteTableFile(files.user(), imported));
    }
    ASSERT_TRUE(OpenScheduleAtStartup(table, files, clock).ok());
    const ino_t inode = InodeOf(files.user());
    const fs::path whole = dir / "whole.cds";
    auto check = [&](const std::string& step) {
        ASSERT_TRUE(SaveDirect(table, files)) << step;
        EXPECT_EQ(InodeOf(files.user()), inode) << step << ": written whole";
        EXPECT_EQ(Load(files.user()), table.records()) << step;
        ASSERT_TRUE(WriteTableFile(whole, table));
        EXPECT_EQ(Contents(files.user()), Contents(whole)) << step;
        EXPECT_TRUE(CheckTableFile(files.user())) << step;
    };
    // Nothing changed: nothing is written.
    const auto before = fs::last_write_time(files.user());
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_EQ(fs::last_write_time(files.user()), before);

    table.moveTo(3);
    table.setText(Field::Subject, "改过");
    table.keepMadeDays(MadeDays{31, 1});
    check("edit");
    table.moveTo(0);
    table.deleteRecord();
    table.moveTo(20);
    table.deleteRecord();
    check("deletes");
    table.append();
    table.setText(Field::Subject, "新的");
    table.setDate(Field::StartDate, EncodeDate(2025, 1, 1));
    table.setDate(Field::EndDate, EncodeDate(2025, 1, 1));
    table.setText(Field::Key, table.record(5).text(Field::Key));  // a key twice: the last wins
    table.post();
    table.keepMadeDays(MadeDays{7, 7});
    check("append with a key that is there already");
    table.deleteRecord();
    check("the later of two records with a key deleted");
    table.moveTo(5);
    table.setText(Field::Key, "另一个标记");
    check("a key changed");
    // Records 4, 8 and 9 were imported; 0 is gone, so they stand at 3, 7 and 8.
    ASSERT_EQ(table.record(3).importedUid(), "uid-4");
    table.moveTo(3);
    table.deleteRecord();
    table.moveTo(6);
    table.setText(Field::Key, "导入的新标记");
    table.moveTo(7);
    table.setText(Field::Subject, "导入后改过");
    check("imported records deleted, given a new key, changed");

    // A file another program wrote is written whole, and followed in place again afterwards.
    ASSERT_TRUE(WriteTableFile(files.user(), Sample(2, "other")));
    table.moveTo(1);
    table.setText(Field::Subject, "after");
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_EQ(Load(files.user()), table.records());
    const ino_t rewritten = InodeOf(files.user());
    table.setText(Field::Subject, "again");
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_EQ(InodeOf(files.user()), rewritten);
    EXPECT_EQ(Load(files.user()), table.records());
    // Once most of the table changed, a whole new file is written.
    for (size_t i = 0; i < table.recordCount(); ++i) {
        table.moveTo(i);
        table.setText(Field::Content, "全部");
    }
    ASSERT_TRUE(SaveDirect(table, files));
    EXPECT_NE(InodeOf(files.user()), rewritten);
    EXPECT_EQ(Load(files.user()), table.records());
    // A file from before made_days existed gets the table from a whole write.
    ASSERT_EQ(RunSql(files.user(), "DROP TABLE made_days"), "");
    ASSERT_TRUE(OpenScheduleAtStartup(table, files, clock).ok());
    table.moveTo(2);
    table.setText(Field::Subject, "old file");
    ASSERT_TRUE(SaveDirect(table, files));
    ASSERT_TRUE(WriteTableFile(whole, table));
    EXPECT_EQ(Contents(files.user()), Contents(whole));
}

TEST_F(Saving, Copyto3NeedsTheTemplate) {
    DisplayTable display;
    ASSERT_TRUE(copyto3(table, display, files, clock.now()));
    EXPECT_EQ(display.records(), table.records());
    fs::remove(files.templ());
    const FileResult r = copyto3(table, display, files, clock.now());
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("field_load.cds"), std::string::npos);
    EXPECT_TRUE(display.isEmpty());
}

}  // namespace
}  // namespace quillet
