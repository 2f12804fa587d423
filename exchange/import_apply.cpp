#include "exchange/import_apply.h"

namespace quillet::exchange {

std::optional<std::string> ApplyImport(ScheduleTable& table,
                                       const std::vector<ScheduleRecord>& records,
                                       const ImportWriter& write) {
    if (records.empty()) return std::nullopt;
    table.post();
    const std::string currentKey = table.isEmpty() ? std::string() : table.text(Field::Key);
    std::vector<ScheduleRecord> before = table.records();
    std::vector<ScheduleRecord> after = before;
    after.insert(after.end(), records.begin(), records.end());
    table.assign(std::move(after));
    if (!currentKey.empty()) table.locate(currentKey);
    std::optional<std::string> error = write(table);
    if (error) {
        table.assign(std::move(before));
        if (!currentKey.empty()) table.locate(currentKey);
    }
    return error;
}

}  // namespace quillet::exchange
