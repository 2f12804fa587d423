// The schedule list page, the deletes and their questions, open-for-change and quick add for the
// views, pause and activation from the list's menu, and the pause-all twins.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "commands/list_commands.h"
#include "editor/editor_page.h"
#include "editor/pause_all.h"
#include "editor/qt_text.h"
#include "editor/schedule_list_model.h"
#include "editor/schedule_list_page.h"
#include "tests/editor/editor_fixture.h"

namespace quillet::editor::test {
namespace {

class ListTest : public ::testing::Test, public EditorFixture {
  public:
    ListTest() {
        // Today is 2012-04-05.
        addRecord("一次", "k1", D(2012, 4, 1), D(2012, 4, 2));
        addRecord("每周", "k2", D(2012, 4, 7), D(2012, 4, 7), "√", "", "", "", "六");
        addRecord("停止", "k3", D(2012, 4, 5), D(2012, 4, 5), "");
        addRecord("过期", "k4", D(2012, 3, 1), D(2012, 3, 1), "▉");
    }

    EditorPage editor{env};
    int opened = 0, searched = 0;
    ScheduleListPage list{env,
                          [this] {
                              ++opened;
                              editor.loadCurrent();
                          },
                          [this] { ++searched; }};

    QTableView* grid() { return list.grid(); }
    QAction* action(const char* caption) {
        for (QAction* a : list.prepareMenu()->actions())
            if (a->text() == caption) return a;
        ADD_FAILURE() << caption;
        return nullptr;
    }
};

TEST_F(ListTest, GridShowsTheTableAndFollowsTheCurrentRecord) {
    EXPECT_EQ(grid()->objectName(), "DBGrid1");
    auto* m = grid()->model();
    ASSERT_EQ(m->rowCount(), 4);
    const char* titles[] = {"激活",           "主题",     "开始日期", "结束日期", "时间",
                            "当时",           "每年",     "每月",     "每天",     "每周",
                            "已提醒日期时间", "声音地址", "内容",     "标记"};
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(m->headerData(c, Qt::Horizontal).toString(), QString::fromUtf8(titles[c]));
        EXPECT_EQ(grid()->isColumnHidden(c), c >= 12) << c;
    }
    EXPECT_EQ(grid()->columnWidth(1), 160);
    EXPECT_GE(grid()->columnWidth(4), 55);
    EXPECT_EQ(grid()->columnWidth(11), 200);
    EXPECT_EQ(m->index(1, 1).data().toString(), "每周");
    EXPECT_EQ(m->index(1, 3).data().toString(), "2012-04-07");
    EXPECT_EQ(m->index(1, 9).data().toString(), "六");
    EXPECT_EQ(m->index(1, 13).data().toString(), "k2");

    // The table's current record is the selected row, both ways.
    table.moveTo(2);
    EXPECT_EQ(grid()->currentIndex().row(), 2);
    EXPECT_TRUE(grid()->selectionModel()->isRowSelected(2, {}));
    grid()->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(table.recNo(), 1u);

    // A change of the table shows at once and keeps the current record.
    addRecord("新", "k5", D(2012, 4, 9), D(2012, 4, 9));
    EXPECT_EQ(m->rowCount(), 5);
    EXPECT_EQ(grid()->currentIndex().row(), static_cast<int>(table.recNo()));
    table.moveTo(1);
    table.setText(Field::Subject, "每周改");
    EXPECT_EQ(m->index(1, 1).data().toString(), "每周改");
    EXPECT_EQ(grid()->currentIndex().row(), 1);

    // Double-click loads the row into the editor.
    emit grid()->doubleClicked(m->index(0, 1));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(editor.commands().editorKey(), "k1");
    EXPECT_EQ(Find<QLineEdit>(&editor, "Edit1")->text(), "一次");

    Find<QToolButton>(&list, "searchButton")->click();
    EXPECT_EQ(searched, 1);
}

// The list follows the table row by row: a pass that only writes records (a roll at a scan
// tick) repaints those rows, an add or a delete is that row, and only a load starts afresh.
TEST(ScheduleListModelTest, FollowsTheTableRowByRowWithoutStartingAfresh) {
    ScheduleTable table;
    for (int i = 0; i < 400; ++i) {
        table.append();
        table.setText(Field::Subject, "记录" + std::to_string(i));
        table.post();
    }
    ScheduleListModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);

    {
        ControlsSuspended quiet(table);
        for (const size_t i : {7u, 3u, 7u}) {
            table.moveTo(i);
            table.setText(Field::Subject, "改");
        }
    }
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex().row(), 3);
    EXPECT_EQ(changed[1][0].toModelIndex().row(), 7);
    EXPECT_EQ(model.data(model.index(7, 1), Qt::DisplayRole).toString(), QStringLiteral("改"));
    // Only the header cells whose mark moved, never the whole column.
    for (const auto& h : headers) EXPECT_EQ(h[1].toInt(), h[2].toInt());

    changed.clear();
    {
        ControlsSuspended quiet(table);
        for (table.first(); !table.eof(); table.next()) table.setText(Field::Active, "√");
    }
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][1].toModelIndex().row(), 399);

    table.moveTo(10);
    table.deleteRecord();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 10);
    table.append();
    table.post();
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 399);
    EXPECT_EQ(model.rowCount(), 400);
    EXPECT_EQ(resets.size(), 0);

    table.assign(table.records());
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(model.rowCount(), 400);
}

TEST_F(ListTest, ATimeNoReadingUnderstandsIsShownMarkedInRed) {
    std::vector<ScheduleRecord> records = table.records();
    records[0].keepUnreadableTime("abc");
    table.assign(records);
    auto* m = grid()->model();
    EXPECT_EQ(m->index(0, 4).data().toString(), QString::fromUtf8("abc（无法读取）"));
    EXPECT_EQ(m->index(0, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_FALSE(m->index(1, 4).data(Qt::ForegroundRole).isValid());
}

TEST_F(ListTest, DeletesFromTheList) {
    // The Delete key removes the current row at once, whatever modifiers are held.
    table.moveTo(1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::sendEvent(grid(), &del);
    EXPECT_EQ(keys(), (std::vector<std::string>{"k1", "k3", "k4"}));
    EXPECT_TRUE(fake.dialogs.questionTexts().empty());
    EXPECT_EQ(grid()->currentIndex().row(), 1);

    action("删除此行(del键)")->trigger();
    EXPECT_EQ(keys(), (std::vector<std::string>{"k1", "k4"}));

    // "删除当前行" asks first.
    auto* deleteCurrent = Find<QToolButton>(&list, "deleteCurrentButton");
    fake.dialogs.answers = {false, true};
    deleteCurrent->click();
    EXPECT_EQ(keys().size(), 2u);
    deleteCurrent->click();
    EXPECT_EQ(fake.dialogs.questionTexts(),
              (std::vector<std::string>(2, "是否真的删除: \"过期\" ?")));
    EXPECT_EQ(keys(), (std::vector<std::string>{"k1"}));

    table.clear();
    deleteCurrent->click();
    QApplication::sendEvent(grid(), &del);
    EXPECT_EQ(fake.dialogs.questionTexts().size(), 2u);
    EXPECT_EQ(backups, 0);  // nothing is saved at once
}

TEST_F(ListTest, DeleteExpiredRecords) {
    table.clear();
    const DateValue today = D(2012, 4, 5);
    addRecord("6天前", "a", today - 8, today - 6);
    addRecord("4天前", "b", today - 4, today - 4);
    addRecord("每年", "c", today - 30, today - 30, "√", "√");
    addRecord("每季", "d", today - 30, today - 30, "√", "季");
    addRecord("农历", "e", today - 30, today - 30, "√", "农");
    addRecord("每周", "f", today - 30, today - 30, "√", "", "", "", "六");
    addRecord("11天前", "g", today - 11, today - 11, "▉");
    auto* button = Find<QToolButton>(&list, "deleteExpiredButton");
    auto* days = Find<QSpinBox>(&list, "expiredDays");
    EXPECT_EQ(days->value(), 5);

    fake.dialogs.answers = {false};
    button->click();
    EXPECT_EQ(keys().size(), 7u);
    EXPECT_EQ(fake.dialogs.questionTexts(), (std::vector<std::string>{"是否真的删除过期的日程?"}));

    days->setValue(10);  // the number box drives the command
    fake.dialogs.answers = {true};
    button->click();
    EXPECT_EQ(keys(), (std::vector<std::string>{"a", "b", "c", "f"}));

    days->setValue(5);
    fake.dialogs.answers = {true};
    button->click();
    EXPECT_EQ(keys(), (std::vector<std::string>{"b", "c", "f"}));
    EXPECT_EQ(grid()->model()->rowCount(), 3);
}

TEST_F(ListTest, MenuPauseAndToggle) {
    table.moveTo(1);  // weekly, active, ends after today
    EXPECT_TRUE(action("此周期内暂停")->isEnabled());
    EXPECT_TRUE(action("激活/停止")->isEnabled());
    action("此周期内暂停")->trigger();
    EXPECT_EQ(table.record(1).text(Field::Active), "||");
    EXPECT_EQ(fake.dialogs.informationTexts(), (std::vector<std::string>{"每周 已经暂停!"}));
    EXPECT_FALSE(action("此周期内暂停")->isEnabled());  // already paused

    table.moveTo(0);  // one-off
    EXPECT_FALSE(action("此周期内暂停")->isEnabled());
    EXPECT_GE(scanRestarts, 3);  // every check pushes the scan away

    struct Case {
        size_t row;
        const char* after;
    };
    for (Case c : {Case{0, ""}, Case{0, "√"}, Case{1, "√"}, Case{2, "√"}, Case{3, "▉"}}) {
        table.moveTo(c.row);
        action("激活/停止")->trigger();
        EXPECT_EQ(table.record(c.row).text(Field::Active), c.after) << c.row;
    }
}

TEST_F(ListTest, ViewDeletesByKey) {
    const std::vector<std::string> agenda = {"k4", "k2", "gone", "k1"};
    scanBusy.set = true;
    fake.onPump = [this](int32_t) { scanBusy.set = false; };
    EXPECT_EQ(DeleteDayAgendaRows(env, agenda, {0, 1, 2}), 2);
    EXPECT_EQ(fake.pumps, (std::vector<int32_t>{300}));
    EXPECT_EQ(scanRestarts, 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"k1", "k3"}));
    EXPECT_EQ(DeleteDayAgendaRows(env, agenda, {}), 0);
    EXPECT_EQ(backups, 0);

    EXPECT_EQ(DeleteMonthPageRows(env, {"k3"}, {}), 0);
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(DeleteMonthPageRows(env, {"k1", "k3"}, {1}), 1);
    EXPECT_EQ(keys(), (std::vector<std::string>{"k1"}));
    EXPECT_EQ(backups, 1);
}

TEST_F(ListTest, EveryChangeOfTheListsReachesTheScheduleFileAtOnce) {
    // Each command, then the table it must have left in user.cds (before its message).
    auto last = [this] {
        return stored.empty() ? std::vector<ScheduleRecord>() : stored.back().records;
    };
    table.moveTo(1);
    action("此周期内暂停")->trigger();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(last()[1].text(Field::Active), "||");
    EXPECT_EQ(stored[0].messagesBefore, 0u);  // stored before "每周 已经暂停!"
    EXPECT_EQ(fake.dialogs.informationTexts().size(), 1u);

    table.moveTo(2);
    action("激活/停止")->trigger();
    EXPECT_EQ(last(), table.records());
    EXPECT_EQ(last()[2].text(Field::Active), "√");

    table.moveTo(3);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(grid(), &del);
    EXPECT_EQ(table.recordCount(), 3u);
    EXPECT_EQ(last(), table.records());

    fake.dialogs.answers = {true, true};
    table.moveTo(0);
    Find<QToolButton>(&list, "deleteCurrentButton")->click();
    EXPECT_EQ(last(), table.records());
    EXPECT_EQ(table.recordCount(), 2u);
    addRecord("很旧", "k9", D(2011, 1, 1), D(2011, 1, 1));
    Find<QToolButton>(&list, "deleteExpiredButton")->click();
    EXPECT_EQ(last(), table.records());
    EXPECT_EQ(table.recordCount(), 2u);
    const size_t writes = stored.size();
    EXPECT_EQ(writes, 5u);

    EXPECT_EQ(DeleteDayAgendaRows(env, {"k2"}, {0}), 1);
    EXPECT_EQ(last(), table.records());
    EXPECT_EQ(DeleteMonthPageRows(env, {"k3"}, {0}), 1);
    EXPECT_EQ(last(), table.records());
    EXPECT_TRUE(table.isEmpty());
    // Nothing changed, nothing written.
    EXPECT_EQ(DeleteDayAgendaRows(env, {"gone"}, {0}), 0);
    EXPECT_EQ(stored.size(), writes + 2);

    // A failed write is said instead of the success message.
    addRecord("每周", "k2", D(2012, 4, 7), D(2012, 4, 7), "√", "", "", "", "六");
    storeError = "无法写入日程文件 user.cds：磁盘空间不足";
    fake.dialogs.shown.clear();
    action("此周期内暂停")->trigger();
    EXPECT_EQ(fake.dialogs.informationTexts(), std::vector<std::string>{storeError});
}

TEST_F(ListTest, OpenForChangeFromTheViews) {
    EXPECT_TRUE(OpenMonthPageRows(env, editor.commands(), {"k1", "k2", "k3"}, {0, 2}));
    EXPECT_EQ(editor.commands().editorKey(), "k3");
    EXPECT_FALSE(OpenMonthPageRows(env, editor.commands(), {"gone"}, {0}));
    EXPECT_EQ(editor.commands().editorKey(), "k3");

    EXPECT_FALSE(OpenDayAgendaRow(env, editor.commands(), {"k2"}, std::nullopt));
    EXPECT_TRUE(OpenDayAgendaRow(env, editor.commands(), {"k1", "k2"}, 1));
    EXPECT_EQ(editor.commands().editorKey(), "k2");
    // A weekly Saturday record loaded on a Thursday stands on the coming Saturday.
    EXPECT_EQ(Find<QDateEdit>(&editor, "DateTimePicker1")->date(), QDate(2012, 4, 7));
    EXPECT_EQ(Find<QComboBox>(&editor, "ComboBox1")->currentText(), "周六");
}

TEST_F(ListTest, QuickAddPreparesTheEditorOnly) {
    Find<QLineEdit>(&editor, "Edit1")->setText("旧");
    RunQuickAdd(editor.commands(), QuickAdd::DayEarly, D(2012, 4, 20), "ph05", fake.clock.now());
    EXPECT_EQ(Find<QDateEdit>(&editor, "DateTimePicker1")->date(), QDate(2012, 4, 2));
    EXPECT_EQ(Find<QDateEdit>(&editor, "DateTimePicker2")->date(), QDate(2012, 4, 5));
    EXPECT_EQ(Find<QLineEdit>(&editor, "Edit2")->text(), "12:00:00");
    EXPECT_EQ(Find<QLineEdit>(&editor, "Edit1")->text(), "");
    EXPECT_FALSE(Find<QCheckBox>(&editor, "CheckBox16")->isChecked());
    EXPECT_EQ(table.recordCount(), 4u);
    EXPECT_GE(editorShown, 1);

    RunQuickAdd(editor.commands(), QuickAdd::LunarYearly, D(2012, 4, 20), "ph05", fake.clock.now());
    EXPECT_TRUE(Find<QCheckBox>(&editor, "CheckBox16")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(&editor, "RadioButton3")->isChecked());
    EXPECT_EQ(Find<QDateEdit>(&editor, "DateTimePicker1")->date(), QDate(2012, 4, 5));

    // appendh2 takes the month page's date and leaves the time at now.
    appendh2(editor.commands(), D(2012, 6, 10), 3);
    EXPECT_EQ(Find<QDateEdit>(&editor, "DateTimePicker1")->date(), QDate(2012, 6, 7));
    EXPECT_EQ(Find<QDateEdit>(&editor, "DateTimePicker2")->date(), QDate(2012, 6, 10));
    EXPECT_EQ(Find<QLineEdit>(&editor, "Edit2")->text(), "10:00:00");
}

TEST(PauseAllTest, BoxAndTrayStayInStep) {
    FakeDialogs dialogs;
    PauseAllSwitch state;
    PauseAllControl control(state, dialogs);
    QSignalSpy shown(&control, &PauseAllControl::stateChanged);

    dialogs.answers = {false};
    control.boxClicked(true);
    EXPECT_FALSE(control.isOn());
    EXPECT_EQ(shown.last().at(0).toBool(), false);
    EXPECT_EQ(dialogs.questionTexts(), (std::vector<std::string>{"是否真的暂停所有日程?"}));

    dialogs.answers = {true};
    control.trayTriggered();  // through the tray: the same question
    EXPECT_TRUE(control.isOn());
    EXPECT_TRUE(state.on());
    EXPECT_EQ(shown.last().at(0).toBool(), true);
    EXPECT_EQ(dialogs.questionTexts().size(), 2u);

    control.trayTriggered();  // switching off asks nothing
    EXPECT_FALSE(control.isOn());
    EXPECT_EQ(shown.last().at(0).toBool(), false);
    EXPECT_EQ(dialogs.questionTexts().size(), 2u);
}

}  // namespace
}  // namespace quillet::editor::test
