// The subject search: the anchors of the snapshot, filtering on every keystroke, opening a
// record in the editor and deleting the selected ones with the window coming back.
#include "views/search_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListView>
#include <QTest>

#include "tests/views/views_fixture.h"
#include "views/page_widgets.h"

namespace quillet::views::test {
namespace {

class SearchTest : public ::testing::Test, public ViewFixture {
  public:
    std::unique_ptr<SearchWindow> window;
    void make() {
        for (const char* s : {"会议", "周会", "会议记录"})
            add({.subject = s, .start = D(2012, 4, 5)});
        SearchLinks l{links()};
        window = std::make_unique<SearchWindow>(std::move(l));
        window->open();
    }
    std::vector<std::string> shownFor(const std::string& text) {
        window->searchText()->setText(Q(text));
        return Texts(window->shownRows());
    }
    void select(int row) {
        window->resultList()->selectionModel()->select(window->resultList()->model()->index(row, 0),
                                                       QItemSelectionModel::Select);
    }
};

TEST_F(SearchTest, AnchorsOfTheSnapshot) {
    make();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("按主题搜索日程"));
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->searchText()->text(), QStringLiteral(">"));
    // The rows show the subjects; the anchors are the search's alone.
    EXPECT_EQ(Texts(window->shownRows()), (std::vector<std::string>{"会议", "周会", "会议记录"}));
    struct Case {
        std::string text;
        std::vector<size_t> rows;
    };
    const std::vector<Case> cases = {
        {"会", {0, 1, 2}}, {">会", {0, 2}}, {"议　", {0}},        {"", {0, 1, 2}},
        {"无此", {}},      {"会议　", {0}}, {">会议记录　", {2}},
    };
    for (const Case& c : cases) {
        shownFor(c.text);
        EXPECT_EQ(window->rowMap(), c.rows) << c.text;
    }
}

TEST_F(SearchTest, OpenAndDeleteWithTheReopen) {
    add({.subject = "其他", .start = D(2012, 4, 5)});
    make();
    // A text that matches nothing: Delete does nothing and the window stays.
    shownFor("无此");
    window->deleteSelected();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(table.recordCount(), 4u);

    // Emptied, every subject; a double click opens one in the editor and closes the window.
    shownFor("");
    select(1);
    window->resultList()->setCurrentIndex(window->resultList()->model()->index(1, 0));
    window->openSelected(true);
    EXPECT_EQ(editor.model().form().subject, "会议");
    EXPECT_FALSE(window->isVisible());

    window->open();
    for (int row : {1, 2, 3}) select(row);
    window->deleteSelected();
    EXPECT_EQ(fake.dialogs.informationTexts(), std::vector<std::string>{"有: 3 个日程删除成功!"});
    EXPECT_EQ(subjects(), std::vector<std::string>{"其他"});
    EXPECT_GE(stores, 1);
    EXPECT_EQ(othersRebuilt, 1);
    EXPECT_FALSE(window->isVisible());
    // 100 ms later it is back on a fresh snapshot.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 2000));
    EXPECT_EQ(Texts(window->shownRows()), std::vector<std::string>{"其他"});
}

TEST_F(SearchTest, RowsReadAsTheOtherListsInTheInterfaceFontAndEscapeCloses) {
    add({.subject = "急事", .start = D(2012, 4, 5), .content = "【紧急】\n【较急】"});
    make();
    // The display subject with its priority stars, found by the subject's own text.
    EXPECT_EQ(Texts(window->shownRows()).front(), "★★★急事");
    EXPECT_EQ(shownFor(">急"), std::vector<std::string>{"★★★急事"});
    // The window's own font, and rows tall enough for its lines.
    QListView* list = window->resultList();
    EXPECT_EQ(list->font(), window->font());
    const QFontMetrics metrics(list->font());
    EXPECT_GE(list->visualRect(list->model()->index(0, 0)).height(), metrics.height());
    // Escape closes it, from the search text and from the list alike.
    QTest::keyClick(window->searchText(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    window->open();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace quillet::views::test
