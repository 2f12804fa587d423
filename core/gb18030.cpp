#include "core/gb18030.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace quillet {

namespace {

// iconv descriptors are cheap to reuse but not thread-safe; the program has one thread, and
// thread_local keeps the tool and test runners safe as well.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as possible; returns false on an invalid or incomplete sequence and
    // leaves in/inLeft at the offending byte.
    bool Run(const char*& in, size_t& inLeft, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[4096];
        while (inLeft > 0) {
            char* dst = buf;
            size_t dstLeft = sizeof buf;
            const size_t rc = iconv(cd_, const_cast<char**>(&in), &inLeft, &dst, &dstLeft);
            out.append(buf, static_cast<size_t>(dst - buf));
            if (rc == static_cast<size_t>(-1)) {
                if (errno == E2BIG) continue;
                return false;
            }
        }
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
        out.append(buf, static_cast<size_t>(dst - buf));
        return true;
    }

  private:
    iconv_t cd_;
};

Converter& ToGb() {
    thread_local Converter c("GB18030", "UTF-8");
    return c;
}
Converter& FromGb() {
    thread_local Converter c("UTF-8", "GB18030");
    return c;
}

bool IsAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace

size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

std::string EncodeGb18030(std::string_view utf8) {
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    const char* in = utf8.data();
    size_t left = utf8.size();
    while (!ToGb().Run(in, left, out)) {
        // Skip one bad byte and mark it.
        out += '?';
        ++in;
        --left;
    }
    return out;
}

std::optional<std::string> DecodeGb18030(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    const char* in = bytes.data();
    size_t left = bytes.size();
    if (!FromGb().Run(in, left, out)) return std::nullopt;
    return out;
}

std::string DecodeGb18030Lossy(std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    const char* in = bytes.data();
    size_t left = bytes.size();
    while (!FromGb().Run(in, left, out)) {
        out += "\xEF\xBF\xBD";
        ++in;
        --left;
    }
    return out;
}

namespace {

// The code point of the valid UTF-8 sequence of len bytes at s (overlong forms, surrogates and
// values past U+10FFFF are not valid), or -1.
int32_t CodePointAt(std::string_view s, size_t pos, size_t len) {
    if (pos + len > s.size()) return -1;
    const auto lead = static_cast<unsigned char>(s[pos]);
    uint32_t cp = len == 2 ? lead & 0x1Fu : len == 3 ? lead & 0x0Fu : lead & 0x07u;
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[pos + k]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3Fu);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return static_cast<int32_t>(cp);
}

// GB18030 bytes of one character of the Basic Multilingual Plane, learnt from the converter
// the first time the character is measured. The conversion is stateless, so a text's length
// is the sum of its characters'; the field-width checks of every loaded record then cost no
// conversion at all.
size_t GbLengthOfBmp(uint32_t cp, std::string_view utf8Char) {
    static std::atomic<uint8_t> known[0x10000];
    uint8_t n = known[cp].load(std::memory_order_relaxed);
    if (n == 0) {
        n = static_cast<uint8_t>(EncodeGb18030(utf8Char).size());
        known[cp].store(n, std::memory_order_relaxed);
    }
    return n;
}

}  // namespace

size_t GbByteLength(std::string_view utf8) {
    size_t total = 0;
    size_t pos = 0;
    while (pos < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[pos]);
        if (lead < 0x80) {
            ++total;
            ++pos;
            continue;
        }
        const size_t len = Utf8SequenceLength(lead);
        const int32_t cp = len > 1 ? CodePointAt(utf8, pos, len) : -1;
        // Anything but a valid character: the converter's own account of the rest.
        if (cp < 0) return total + EncodeGb18030(utf8.substr(pos)).size();
        const std::string_view one = utf8.substr(pos, len);
        total += cp < 0x10000 ? GbLengthOfBmp(static_cast<uint32_t>(cp), one)
                              : EncodeGb18030(one).size();
        pos += len;
    }
    return total;
}

std::string GbTruncate(std::string_view utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes && IsAscii(utf8)) return std::string(utf8);
    size_t used = 0, pos = 0;
    while (pos < utf8.size()) {
        const size_t len =
            std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
        const size_t gb = GbByteLength(utf8.substr(pos, len));
        if (used + gb > maxBytes) break;
        used += gb;
        pos += len;
    }
    return std::string(utf8.substr(0, pos));
}

std::string GbSlice(std::string_view utf8, size_t start, size_t count) {
    std::string out;
    size_t gbPos = 0, pos = 0;
    const size_t end = start + count;
    while (pos < utf8.size() && gbPos < end) {
        const size_t len =
            std::min(Utf8SequenceLength(static_cast<unsigned char>(utf8[pos])), utf8.size() - pos);
        const size_t gb = GbByteLength(utf8.substr(pos, len));
        if (gbPos >= start && gbPos + gb <= end) out.append(utf8.substr(pos, len));
        gbPos += gb;
        pos += len;
    }
    return out;
}

}  // namespace quillet
