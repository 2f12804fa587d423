#include "tools/vqcal/terminal_text.h"

#include <cstdint>

namespace quillet::vqcal {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length and code point of the UTF-8 sequence at text[i], or 0 when it is not one
// (overlong forms and surrogates included).
size_t DecodeAt(std::string_view text, size_t i, uint32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char lead = b(0);
    size_t len;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        len = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        len = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        len = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + len > text.size() || b(1) < low || b(1) > high) return 0;
    for (size_t k = 1; k < len; ++k) {
        if (!IsContinuation(b(k))) return 0;
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    return len;
}

// C1 controls, and the characters that end a line or reorder what a terminal shows.
bool IsUnicodeControl(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x200E || cp == 0x200F || cp == 0x2028 ||
           cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void AppendByteEscape(std::string& out, unsigned char c) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

}  // namespace

void AppendTerminalText(std::string& out, std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // Plain printable ASCII, most of any text, goes over in one piece.
        size_t run = i;
        while (run < text.size()) {
            const auto b = static_cast<unsigned char>(text[run]);
            if (b < 0x20 || b >= 0x7F || b == '\\') break;
            ++run;
        }
        if (run > i) {
            out.append(text, i, run - i);
            i = run;
            continue;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            uint32_t cp = 0;
            const size_t len = DecodeAt(text, i, cp);
            if (len == 0) {
                AppendByteEscape(out, c);
                ++i;
            } else if (IsUnicodeControl(cp)) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(cp >> shift) & 0xF];
                i += len;
            } else {
                out.append(text, i, len);
                i += len;
            }
            continue;
        }
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    AppendByteEscape(out, c);
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
}

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendTerminalText(out, text);
    return out;
}

}  // namespace quillet::vqcal
