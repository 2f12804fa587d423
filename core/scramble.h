// ScrambleText: the program's own symmetric byte scrambler. It works on raw bytes (the GBK
// form of a text); applying it twice with the same key gives the input back.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

std::string ScrambleText(std::string_view bytes, std::string_view key);

}  // namespace quillet
