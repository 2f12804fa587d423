#include "tools/vqcal/arguments.h"

namespace quillet::vqcal {
namespace {

std::optional<int> Digits(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::optional<DateValue> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto y = Digits(text.substr(0, 4)), m = Digits(text.substr(5, 2)),
               d = Digits(text.substr(8, 2));
    if (!y || !m || !d) return std::nullopt;
    return TryEncodeDate(*y, *m, *d);
}

std::optional<YearMonth> ParseYearMonth(std::string_view text) {
    if (text.size() != 7 || text[4] != '-') return std::nullopt;
    const auto y = Digits(text.substr(0, 4)), m = Digits(text.substr(5, 2));
    if (!y || !m || *y < 1 || *m < 1 || *m > 12) return std::nullopt;
    return YearMonth{*y, *m};
}

}  // namespace quillet::vqcal
