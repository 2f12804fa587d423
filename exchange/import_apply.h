// Adding the records of an import to a schedule table and writing the table once. A failed
// write puts the table back as it was, so that nothing is half imported.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/schedule_table.h"

namespace quillet::exchange {

// Writes the table; an error text when it could not.
using ImportWriter = std::function<std::optional<std::string>(const ScheduleTable&)>;

// Appends records after the table's last one, then calls write once. On failure the table
// holds what it held before (the current record too) and the error is returned. Nothing is
// written when records is empty.
std::optional<std::string> ApplyImport(ScheduleTable& table,
                                       const std::vector<ScheduleRecord>& records,
                                       const ImportWriter& write);

}  // namespace quillet::exchange
