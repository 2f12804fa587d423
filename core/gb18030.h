// The one codec between the program's UTF-8 text and the GB18030 (GBK-compatible) bytes of
// its text files, and the byte helpers for rules that count GBK bytes (field widths, byte
// positions). GB18030 equals GBK on every GBK character and also holds what GBK lacks.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// UTF-8 to GB18030 bytes. Invalid UTF-8 sequences become "?" so that nothing is lost silently
// in the middle of a text; callers pass text that came from the program itself.
std::string EncodeGb18030(std::string_view utf8);
// GB18030 bytes to UTF-8; nothing when the bytes are not valid GB18030 (bad or cut sequence).
std::optional<std::string> DecodeGb18030(std::string_view bytes);
// The same, but invalid bytes become U+FFFD instead of failing.
std::string DecodeGb18030Lossy(std::string_view bytes);

// Length of the text in GB18030 bytes (a Chinese character counts 2, a rare one 4).
size_t GbByteLength(std::string_view utf8);
// The longest prefix of the text whose GB18030 form has at most maxBytes bytes, cut at a
// character boundary.
std::string GbTruncate(std::string_view utf8, size_t maxBytes);
// Bytes [start, start + count) of the GB18030 form (start counted from 0), decoded back.
// A cut through a character drops the partial character.
std::string GbSlice(std::string_view utf8, size_t start, size_t count);

// Number of bytes of the UTF-8 sequence that starts with this lead byte (1 for a bad one).
size_t Utf8SequenceLength(unsigned char lead);

}  // namespace quillet
