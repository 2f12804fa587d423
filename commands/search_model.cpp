#include "commands/search_model.h"

#include "engine/view_protocol.h"

namespace quillet::views {

SearchSnapshot TakeSearchSnapshot(const ScheduleTable& table) {
    SearchSnapshot s;
    const size_t n = table.recordCount();
    s.entries.reserve(n);
    s.keys.reserve(n);
    s.shown.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const ScheduleRecord& r = table.record(i);
        std::string entry;
        const std::string& subject = r.text(Field::Subject);
        entry.reserve(kSubjectStart.size() + subject.size() + kSubjectEnd.size());
        entry.append(kSubjectStart).append(subject).append(kSubjectEnd);
        s.entries.push_back(std::move(entry));
        s.keys.push_back(r.text(Field::Key));
        s.shown.push_back(DisplaySubject(r));
    }
    return s;
}

std::vector<size_t> FilterSnapshot(const SearchSnapshot& snapshot, std::string_view text) {
    std::vector<size_t> rows;
    rows.reserve(snapshot.entries.size());
    // UTF-8 never matches a character's tail and the next one's head, so a byte match is a
    // match of whole characters.
    for (size_t n = 0; n < snapshot.entries.size(); ++n)
        if (text.empty() || snapshot.entries[n].find(text) != std::string::npos) rows.push_back(n);
    return rows;
}

int DeleteSearchRows(ScheduleTable& table, const SearchSnapshot& snapshot,
                     const std::vector<size_t>& rowMap, const std::vector<size_t>& selectedRows) {
    int deleted = 0;
    for (size_t row : selectedRows) {
        if (row >= rowMap.size() || rowMap[row] >= snapshot.keys.size()) continue;
        if (table.locate(snapshot.keys[rowMap[row]])) {
            table.deleteRecord();
            ++deleted;
        }
    }
    return deleted;
}

std::string SearchDeletedMessage(int count) {
    return "有: " + std::to_string(count) + " 个日程删除成功!";
}

}  // namespace quillet::views
