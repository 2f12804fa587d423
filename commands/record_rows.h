// The selection of a view's record list and the row each of its commands acts on: the lists of
// the day agenda, the month page, the desk calendar, the mini calendar and the subject search
// share it (views/record_list.h wires it to their widgets). Row i of a list shows the record
// whose key is keys[i]; the commands go by key, so that a record deleted or changed elsewhere
// since the list was filled is skipped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quillet::editor {

class RowSelection {
  public:
    RowSelection() = default;
    // The selected rows in any order, a row more than once (each cell of a table's row);
    // current as the list has it, whether selected or not.
    RowSelection(std::vector<size_t> selected, std::optional<size_t> current);

    // Ascending, each row once.
    const std::vector<size_t>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    // The current row when it is among the selected ones.
    std::optional<size_t> current() const { return current_; }
    // The row a one-row command acts on: the current row when it is selected, else the first
    // selected one.
    std::optional<size_t> focus() const;
    // The key of the focus row; "" when there is none or keys has no such row.
    std::string focusKey(const std::vector<std::string>& keys) const;

  private:
    std::vector<size_t> rows_;
    std::optional<size_t> current_;
};

// What a right press on a list does to its selection before the menu opens.
enum class RightPress {
    Nothing,      // not on a row: the selection stays as it is
    SelectOnly,   // on a row that is not selected: it alone is selected, and current
    MakeCurrent,  // on a selected row: it becomes current, the selection stays
};
RightPress RightPressOn(std::optional<size_t> row, bool rowSelected);

}  // namespace quillet::editor
