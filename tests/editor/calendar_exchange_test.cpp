// "导出日历…" and "导入日历…" of the list's menu: the dialogs asked, the table written once to
// user.cds and the backup, and a refused file or a failed write said with nothing changed.
#include "editor/calendar_exchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QMenu>
#include <filesystem>
#include <fstream>

#include "editor/schedule_list_page.h"
#include "tests/editor/editor_fixture.h"

namespace quillet::editor {
namespace {

namespace fs = std::filesystem;
using test::D;

struct CalendarExchange : ::testing::Test, test::EditorFixture {
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quillet-editor-ics-" + std::to_string(getpid()));
        fs::create_directories(dir);
        addRecord("例会", "例会　－－(1)", D(2012, 4, 11), D(2012, 4, 11), "√", "", "", "", "三");
        addRecord("中秋", "中秋　－－(2)", D(2012, 9, 28), D(2012, 9, 30), "√", "农");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(CalendarExchange, ExportThenImportIntoAnotherTable) {
    fake.dialogs.files = {file("a.ics")};
    ASSERT_TRUE(ExportCalendarFile(env, dir.string()));
    ASSERT_EQ(fake.dialogs.shown[0].kind, FakeDialogs::Kind::SaveFile);
    EXPECT_EQ(fake.dialogs.shown[0].text, dir.string() + "/quillet.ics");
    EXPECT_EQ(fake.dialogs.informationTexts().back(), "已导出 2 条日程到 " + file("a.ics"));
    EXPECT_EQ(backups, 0);

    // Into the same table: both are there already, nothing is written.
    fake.dialogs.files = {file("a.ics")};
    EXPECT_FALSE(ImportCalendarFile(env, dir.string()));
    EXPECT_EQ(fake.dialogs.informationTexts().back(), "导入 0 条日程，2 条已经导入过");
    EXPECT_EQ(backups, 0);

    table.assign({});
    fake.dialogs.files = {file("a.ics")};
    EXPECT_TRUE(ImportCalendarFile(env, dir.string()));
    EXPECT_EQ(fake.dialogs.informationTexts().back(), "导入 2 条日程");
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(scanRestarts, 1);
    ASSERT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(table.record(1).text(Field::Yearly), "农");
    EXPECT_EQ(table.record(1).asText(Field::StartDate), "2012-09-28");
}

TEST_F(CalendarExchange, ARefusedFileOrAFailedWriteChangesNothing) {
    const std::vector<ScheduleRecord> before = table.records();
    std::ofstream(dir / "notes.ics") << "just some notes\n";
    fake.dialogs.files = {file("notes.ics")};
    EXPECT_FALSE(ImportCalendarFile(env, dir.string()));
    EXPECT_EQ(
        fake.dialogs.informationTexts().back(),
        file("notes.ics") + "：不是 iCalendar 文件（开头不是 BEGIN:VCALENDAR）；日程没有改动");

    fake.dialogs.files = {file("a.ics")};
    ASSERT_TRUE(ExportCalendarFile(env, dir.string()));
    table.assign({});
    storeError = "无法写入 user.cds";
    fake.dialogs.files = {file("a.ics")};
    EXPECT_FALSE(ImportCalendarFile(env, dir.string()));
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(backups, 0);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_NE(fake.dialogs.informationTexts().back().find("无法保存：无法写入 user.cds"),
              std::string::npos);

    fake.dialogs.files = {std::nullopt};
    EXPECT_FALSE(ImportCalendarFile(env, dir.string()));
    EXPECT_EQ(stored.size(), 1u);
}

TEST_F(CalendarExchange, AFailedBackupAfterUserCdsIsSaidAndTheRecordsStay) {
    fake.dialogs.files = {file("a.ics")};
    ASSERT_TRUE(ExportCalendarFile(env, dir.string()));
    table.assign({});
    backupError = "无法写入 user_bak.cds";
    fake.dialogs.files = {file("a.ics")};
    EXPECT_TRUE(ImportCalendarFile(env, dir.string()));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].records.size(), 2u);
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(fake.dialogs.informationTexts().back(),
              "导入 2 条日程\n备份文件未能写入：无法写入 user_bak.cds");
}

TEST_F(CalendarExchange, TheCommandsAreOnTheListsMenu) {
    ScheduleListPage page(env, {}, {});
    QStringList texts;
    for (QAction* a : page.prepareMenu()->actions()) texts << a->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(kExportCalendarCommand)));
    EXPECT_TRUE(texts.contains(QString::fromUtf8(kImportCalendarCommand)));
}

}  // namespace
}  // namespace quillet::editor
