// UTF-8 checks and repairs for text that comes from outside (table files written by other
// tools, settings files saved by an editor in another encoding).
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool IsValidUtf8(std::string_view text);
// Every byte that is not part of a valid sequence becomes U+FFFD.
std::string SanitizeUtf8(std::string_view text);
// UTF-16 bytes (little or big endian, no byte-order mark) to UTF-8; unpaired surrogates and a
// final odd byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

}  // namespace quillet
