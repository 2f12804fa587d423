// A record list's selection: the rows in order and once, the row a one-row command acts on and
// its key, and what a right press does.
#include "commands/record_rows.h"

#include <gtest/gtest.h>

namespace quillet::editor {
namespace {

TEST(RowSelection, RowsInOrderOnceAndTheFocusRowWithItsKey) {
    const std::vector<std::string> keys = {"k0", "k1", "k2", "k3"};
    struct Case {
        const char* what;
        std::vector<size_t> selected;
        std::optional<size_t> current;
        std::vector<size_t> rows;
        std::optional<size_t> focus;
        std::string key;
    };
    const Case cases[] = {
        {"nothing selected", {}, std::nullopt, {}, std::nullopt, ""},
        {"current but not selected", {}, 2, {}, std::nullopt, ""},
        {"a table's cells", {3, 1, 3, 1, 3}, std::nullopt, {1, 3}, 1, "k1"},
        {"the current one among them wins", {0, 2, 3}, 2, {0, 2, 3}, 2, "k2"},
        {"a current one outside is not the focus", {3, 1}, 0, {1, 3}, 1, "k1"},
        {"a row past the keys (the list went away)", {7}, 7, {7}, 7, ""},
    };
    for (const Case& c : cases) {
        const RowSelection s(c.selected, c.current);
        EXPECT_EQ(s.rows(), c.rows) << c.what;
        EXPECT_EQ(s.empty(), c.rows.empty()) << c.what;
        EXPECT_EQ(s.focus(), c.focus) << c.what;
        EXPECT_EQ(s.focusKey(keys), c.key) << c.what;
    }
    EXPECT_EQ(RowSelection({2, 1}, 2).current(), 2u);
    EXPECT_FALSE(RowSelection({2, 1}, 0).current());
}

TEST(RowSelection, ARightPressSelectsTheRowUnderItOrKeepsASelectionItIsIn) {
    EXPECT_EQ(RightPressOn(std::nullopt, false), RightPress::Nothing);
    EXPECT_EQ(RightPressOn(4, false), RightPress::SelectOnly);
    EXPECT_EQ(RightPressOn(4, true), RightPress::MakeCurrent);
}

}  // namespace
}  // namespace quillet::editor
