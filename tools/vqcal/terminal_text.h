// How vqcal prints a text that comes from outside (a record of a table file, a file name, an
// argument echoed back): control characters are shown as escapes, so that a record can neither
// move the cursor, recolour or clear the screen, nor start a new row or column of its own, and
// the tab-separated lines stay parseable.
#pragma once

#include <string>
#include <string_view>

namespace quillet::vqcal {

// Appends text to out, escaping TAB, LF and CR as \t, \n and \r; the other C0 characters, DEL
// and bytes that are not UTF-8 as \xHH; the C1 characters and Unicode's line, paragraph and
// writing-direction controls as \uHHHH; and a backslash as \\, so that an escape is never
// mistaken for text. Everything else is copied as it is.
void AppendTerminalText(std::string& out, std::string_view text);
std::string TerminalText(std::string_view text);

}  // namespace quillet::vqcal
