// Small text utilities shared by every layer. Texts are UTF-8; the ASCII-only case folding
// and byte walks give the same results as on the GBK form, since ASCII bytes never occur
// inside a multi-byte character of either encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Removes bytes <= ' ' at both ends.
std::string Trim(std::string_view text);
std::string LowerAscii(std::string_view text);
bool ContainsText(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);

// Decimal integer: optional blanks, optional sign, digits. Throws ConversionError otherwise.
int StrToInt(std::string_view text);
std::optional<int> TryStrToInt(std::string_view text);

// Every byte equal (ASCII case ignored) to the first byte of from becomes the first byte of to.
std::string ReplaceChar(std::string_view text, std::string_view from, std::string_view to);
// Replaces every case-insensitive occurrence, searching again from the start after each one.
// The replacement must not contain the search text. Returns whether anything was replaced.
bool ReplaceTextCI(std::string& text, std::string_view search, std::string_view replacement);
// Lines split at CR, LF or CR LF; drops lines equal to line (ASCII case ignored); each kept
// line is followed by CR LF.
std::string RemoveMatchingLines(std::string_view text, std::string_view line);
// Splits at CR LF, LF or CR. A final line break does not start an empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// 12-hour time with 上午/下午/AM/PM to 24-hour ("下午 3:05:00" gives "15:05:00").
// Throws ConversionError when a marked hour is not a number.
std::string NormalizeClockText(std::string_view time);
// Trims and left-pads with "0" to width; a width above 34 returns the text untouched.
std::string ZeroPadLeft(std::string_view text, int width);
// The part after the last backslash.
std::string FileNameOfPath(std::string_view path);

}  // namespace quillet
