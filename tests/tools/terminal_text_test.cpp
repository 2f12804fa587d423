// The one escaping of outside texts in vqcal's output: what becomes an escape, and that
// everything else (Chinese text, the record marks) is printed as it is.
#include "tools/vqcal/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet::vqcal {
namespace {

TEST(TerminalText, ControlCharactersBecomeEscapes) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"周会 ★★【紧急】 a-b_c.d", "周会 ★★【紧急】 a-b_c.d"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x7f\x08\x0b\x0c\x1f", "\\x7f\\x08\\x0b\\x0c\\x1f"},
        {"C:\\path\\t", "C:\\\\path\\\\t"},        // a literal backslash cannot pass for an escape
        {"\xc2\x9b[31m", "\\u009b[31m"},           // C1 CSI, as 8-bit terminals read it
        {"\xc2\x85 next", "\\u0085 next"},         // C1 next line
        {"\xc2\xa0\xc2\xa9", "\xc2\xa0\xc2\xa9"},  // no-break space and © are text
        {"abc\xe2\x80\xae!olleh", "abc\\u202e!olleh"},  // right-to-left override
        {"\xe2\x80\xa8\xe2\x80\xa9\xe2\x81\xa6", "\\u2028\\u2029\\u2066"},
        {"\xe2\x80\x94 \xf0\x9f\x93\x85", "\xe2\x80\x94 \xf0\x9f\x93\x85"},  // — and 📅 are text
        {"bad\xff\xc0\x80", "bad\\xff\\xc0\\x80"},  // not UTF-8, overlong NUL
        {"cut\xe5\x91", "cut\\xe5\\x91"},           // a character cut short
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},        // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(TerminalText(c.in), c.out) << c.out;

    std::string out = "2012-05-01\t";
    AppendTerminalText(out, "x\ty");
    EXPECT_EQ(out, "2012-05-01\tx\\ty");
}

}  // namespace
}  // namespace quillet::vqcal
