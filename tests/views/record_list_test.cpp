// The record-list handling the five views share, on a list and on a table offscreen: a right
// press selects the row under it or keeps a selection it falls in, then the menu opens after
// its preparation; the Delete key with any modifiers and a double-click reach the commands.
#include "views/record_list.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

namespace quillet::views::test {
namespace {

struct Calls {
    std::vector<size_t> opened;
    int removed = 0;
    int prepared = 0;
    RecordListCommands commands() {
        return {.open = [this](size_t row) { opened.push_back(row); },
                .remove = [this] { ++removed; },
                .prepareMenu = [this] { ++prepared; }};
    }
};

QPoint CentreOf(QAbstractItemView& view, int row, int column = 0) {
    return view.visualRect(view.model()->index(row, column)).center();
}

void RightClick(QAbstractItemView& view, const QPoint& at) {
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &menuEvent);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, at);
}

TEST(RecordList, ARightPressSelectsTheRowUnderItOrKeepsTheSelectionItFallsIn) {
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const char* text : {"a", "b", "c", "d"}) list.addItem(QString::fromLatin1(text));
    list.resize(200, 200);
    list.show();
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    Calls calls;
    RecordList records(&list, &menu, calls.commands());
    const auto select = [&](std::initializer_list<int> rows) {
        list.clearSelection();
        for (int r : rows) list.item(r)->setSelected(true);
    };

    struct Case {
        const char* what;
        std::initializer_list<int> before;
        std::optional<int> pressOn;  // none: below the rows
        std::vector<size_t> after;
        std::optional<size_t> focus;
    };
    const Case cases[] = {
        {"on a row outside the selection", {0, 1}, 2, {2}, 2},
        {"on a row inside the selection", {0, 1, 3}, 1, {0, 1, 3}, 1},
        {"below the rows", {3}, std::nullopt, {3}, 3},
    };
    for (const Case& c : cases) {
        select(c.before);
        list.setCurrentRow(c.before.size() ? *c.before.begin() : -1, QItemSelectionModel::NoUpdate);
        const int prepared = calls.prepared;
        RightClick(list, c.pressOn ? CentreOf(list, *c.pressOn) : QPoint(10, 190));
        EXPECT_EQ(records.selection().rows(), c.after) << c.what;
        EXPECT_EQ(records.selection().focus(), c.focus) << c.what;
        EXPECT_EQ(calls.prepared, prepared + 1) << c.what;
        EXPECT_TRUE(menu.isVisible()) << c.what;
        menu.hide();
    }

    // The Delete key whatever the modifiers; a double-click opens its row.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(calls.removed, 2);
    const QPoint fourth = CentreOf(list, 3);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, fourth);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, fourth);
    EXPECT_EQ(calls.opened, std::vector<size_t>{3});
}

TEST(RecordList, OnATableARightPressSelectsTheWholeRowOnce) {
    QTableWidget table(3, 4);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
    table.resize(400, 200);
    table.show();
    QMenu menu;
    Calls calls;
    RecordList records(&table, &menu, calls.commands());
    table.selectRow(0);
    RightClick(table, CentreOf(table, 2, 3));
    EXPECT_EQ(records.selection().rows(), std::vector<size_t>{2});
    EXPECT_EQ(table.selectionModel()->selectedIndexes().size(), 4);
}

}  // namespace
}  // namespace quillet::views::test
