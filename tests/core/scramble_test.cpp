#include <gtest/gtest.h>

#include <random>

#include "core/helpers.h"

namespace quillet {
namespace {

TEST(ScrambleText, EmptyTextOrKeyPassesThrough) {
    EXPECT_EQ(ScrambleText("", "key"), "");
    EXPECT_EQ(ScrambleText("abc", ""), "abc");
}

TEST(ScrambleText, KeepsTheTopBitAndChangesTheRest) {
    // Bytes 0 and 1 have no bits below their top bit.
    EXPECT_EQ(ScrambleText(std::string("\x00\x01", 2), "k"), std::string("\x00\x01", 2));
    const std::string out = ScrambleText("hello", "Qk7zP2");
    EXPECT_NE(out, "hello");
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(out[i]) & 0xC0,
                  static_cast<unsigned char>("hello"[i]) & 0xC0);
    }
}

TEST(ScrambleText, TwiceWithTheSameKeyRestoresAnyBytes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string text(rng() % 64, '\0'), key(1 + rng() % 8, '\0');
        for (char& c : text) c = static_cast<char>(rng());
        for (char& c : key) c = static_cast<char>(rng());
        EXPECT_EQ(ScrambleText(ScrambleText(text, key), key), text);
    }
}

}  // namespace
}  // namespace quillet
