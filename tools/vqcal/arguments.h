// Reading command-line dates strictly: YYYY-MM-DD and YYYY-MM, real days only.
#pragma once

#include <optional>
#include <string_view>

#include "core/date_value.h"

namespace quillet::vqcal {

std::optional<DateValue> ParseIsoDate(std::string_view text);

struct YearMonth {
    int year = 0;
    int month = 0;
};
std::optional<YearMonth> ParseYearMonth(std::string_view text);

}  // namespace quillet::vqcal
