// The subject search without widgets: the snapshot of every record's subject between the
// anchors ">" and "　" with the keys, taken when the window opens; the filter of the snapshot on
// every keystroke with its row map; the delete of the selected rows by key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/schedule_table.h"

namespace quillet::views {

// A search text that begins with ">" matches subjects that begin with what follows, one that
// ends with the full-width space subjects that end with what precedes it.
inline constexpr std::string_view kSubjectStart = ">";
inline constexpr std::string_view kSubjectEnd = "　";

struct SearchSnapshot {
    std::vector<std::string> entries;  // ">" + 主题 + "　", in stored order: what is searched
    std::vector<std::string> keys;     // 标记, line for line
    // What a row shows, line for line: the display subject, as the other lists show it (the
    // anchors are for the search only).
    std::vector<std::string> shown;
};
SearchSnapshot TakeSearchSnapshot(const ScheduleTable& table);

// The row map: for each row of the result list, the index of its entry. An entry is listed
// when it holds the text exactly (case-sensitive); an empty text lists every entry.
std::vector<size_t> FilterSnapshot(const SearchSnapshot& snapshot, std::string_view text);

// Deletes the records behind the selected rows (ascending) by their snapshot keys; a record
// deleted meanwhile counts nothing. Returns how many were deleted.
int DeleteSearchRows(ScheduleTable& table, const SearchSnapshot& snapshot,
                     const std::vector<size_t>& rowMap, const std::vector<size_t>& selectedRows);

// "有: 3 个日程删除成功!"
std::string SearchDeletedMessage(int count);

}  // namespace quillet::views
