// Whether the desktop has a font for the interface's Chinese texts. Without one every text of
// the program is a row of empty boxes, which says nothing, not even that a font is missing.
#pragma once

#include <string>

namespace quillet {

// "" when an installed font shows every character of the interface's common words; otherwise
// what to tell the user, in English first (it shows without that font) and in Chinese.
// Needs the application object (the font database).
std::string InterfaceFontProblem();

}  // namespace quillet
