#include "core/scramble.h"

#include <vector>

namespace quillet {

namespace {

// Bits of v, most significant first, without leading zeros (0 has none).
std::vector<int> Bits(unsigned v) {
    std::vector<int> bits;
    for (int b = 7; b >= 0; --b) {
        if (!bits.empty() || ((v >> b) & 1u)) bits.push_back(static_cast<int>((v >> b) & 1u));
    }
    return bits;
}

unsigned char ScrambleByte(unsigned char d, unsigned char k) {
    const std::vector<int> data = Bits(d);
    const std::vector<int> key = Bits(k);
    // A key byte of 0 has no bits: it leaves the data byte as it is.
    if (data.size() <= 1 || key.empty()) return d;
    unsigned out = static_cast<unsigned>(data[0]);
    size_t kp = 0;
    for (size_t i = 1; i < data.size(); ++i) {
        const int bit = key[kp] ? 1 - data[i] : data[i];
        kp = (kp + 1) % key.size();
        out = (out << 1) | static_cast<unsigned>(bit);
    }
    return static_cast<unsigned char>(out);
}

}  // namespace

std::string ScrambleText(std::string_view bytes, std::string_view key) {
    if (bytes.empty() || key.empty()) return std::string(bytes);
    unsigned sum = 0;
    for (unsigned char c : key) sum += c;
    sum %= 256;
    std::string working(key);
    for (char& c : working) c = static_cast<char>((static_cast<unsigned char>(c) + sum) % 256);
    std::string out(bytes);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto k = static_cast<unsigned char>(working[i % working.size()]);
        out[i] = static_cast<char>(ScrambleByte(static_cast<unsigned char>(out[i]), k));
    }
    return out;
}

}  // namespace quillet
