// Small helpers shared by the engine tests: dates from texts.
#pragma once

#include <stdexcept>
#include <string>

#include "core/date_text.h"

namespace quillet::test {

// "2010-02-14" as a date; a typo in a test fails loudly.
inline DateValue D(const std::string& text) {
    const auto v = BaseStrToDate(text);
    if (!v) throw std::invalid_argument("bad test date " + text);
    return *v;
}

// "2010-02-14 08:05:00" as a date-time.
inline DateValue DT(const std::string& text) {
    const auto v = BaseStrToDateTime(text);
    if (!v) throw std::invalid_argument("bad test date-time " + text);
    return *v;
}

}  // namespace quillet::test
