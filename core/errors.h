// The one error type of the Qt-free layers: a text or number that cannot be converted.
// Helpers that the program's rules say "raise the conversion error" throw it; every caller
// that runs inside a timer tick or a user command catches it (nothing escapes to the loop).
#pragma once

#include <stdexcept>
#include <string>

namespace quillet {

class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace quillet
