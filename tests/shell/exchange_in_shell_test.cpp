// The list's "导入日历…" and "导出日历…" in the whole program: the import is on disk in
// user.cds and user_bak.cds when it says so, and the export writes the schedule as the program
// holds it.
#include <gtest/gtest.h>

#include <QMenu>
#include <filesystem>
#include <fstream>

#include "data/table_files.h"
#include "editor/calendar_exchange.h"
#include "editor/schedule_list_page.h"
#include "shell_fixture.h"

namespace fs = std::filesystem;

namespace quillet::shell {
namespace {

QAction* MenuAction(editor::ScheduleListPage* page, const char* text) {
    for (QAction* a : page->prepareMenu()->actions())
        if (a->text() == QString::fromUtf8(text)) return a;
    return nullptr;
}

TEST_F(ShellTest, ImportFromTheListsMenuIsOnDiskAndExportWritesTheSchedule) {
    std::ofstream(dir / "in.ics", std::ios::binary)
        << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\n"
           "UID:rent@example\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:交房租\r\n"
           "DTSTART:20260331T100000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1\r\nEND:VEVENT\r\n"
           "END:VCALENDAR\r\n";
    Start();
    auto* page = qobject_cast<editor::ScheduleListPage*>(main().lowerNotebook()->widget(0));
    ASSERT_NE(page, nullptr);
    QAction* import = MenuAction(page, editor::kImportCalendarCommand);
    QAction* exportAction = MenuAction(page, editor::kExportCalendarCommand);
    ASSERT_TRUE(import && exportAction);

    fake.dialogs.files = {(dir / "in.ics").string()};
    import->trigger();
    EXPECT_EQ(infos().back(), "导入 1 条日程");
    ASSERT_EQ(state->schedule.recordCount(), 1u);
    // In user.cds, which the next start opens, and in the backup.
    main().finishBackup();
    std::vector<ScheduleRecord> backup;
    ASSERT_TRUE(LoadTableFile(dir / "user_bak.cds", backup));
    EXPECT_EQ(backup.size(), 1u);
    std::vector<ScheduleRecord> onDisk;
    ASSERT_TRUE(LoadTableFile(dir / "user.cds", onDisk));
    ASSERT_EQ(onDisk.size(), 1u);
    EXPECT_EQ(onDisk[0].text(Field::Subject), "交房租");
    EXPECT_EQ(onDisk[0].text(Field::Monthly), "√");
    EXPECT_EQ(onDisk[0].importedUid(), "rent@example");
    EXPECT_EQ(cell(0, 1), QStringLiteral("交房租"));

    fake.dialogs.files = {(dir / "out.ics").string()};
    exportAction->trigger();
    EXPECT_EQ(infos().back(), "已导出 1 条日程到 " + (dir / "out.ics").string());
    std::ifstream in(dir / "out.ics", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("UID:rent@example"), std::string::npos) << text;
    EXPECT_NE(text.find("RRULE:FREQ=MONTHLY;BYMONTHDAY=28,29,30,31;BYSETPOS=-1"), std::string::npos)
        << text;
}

}  // namespace
}  // namespace quillet::shell
