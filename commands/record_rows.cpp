#include "commands/record_rows.h"

#include <algorithm>

namespace quillet::editor {

RowSelection::RowSelection(std::vector<size_t> selected, std::optional<size_t> current)
    : rows_(std::move(selected)) {
    std::sort(rows_.begin(), rows_.end());
    rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
    if (current && std::binary_search(rows_.begin(), rows_.end(), *current)) current_ = current;
}

std::optional<size_t> RowSelection::focus() const {
    if (current_) return current_;
    if (rows_.empty()) return std::nullopt;
    return rows_.front();
}

std::string RowSelection::focusKey(const std::vector<std::string>& keys) const {
    const std::optional<size_t> row = focus();
    if (!row || *row >= keys.size()) return {};
    return keys[*row];
}

RightPress RightPressOn(std::optional<size_t> row, bool rowSelected) {
    if (!row) return RightPress::Nothing;
    return rowSelected ? RightPress::MakeCurrent : RightPress::SelectOnly;
}

}  // namespace quillet::editor
