// The UTF-8 check of every text a load reads, against the repair it decides about: a text is
// valid exactly when the repair leaves it as it is.
#include "data/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillet {
namespace {

TEST(Utf8, ValidExactlyWhenTheRepairChangesNothing) {
    // Every sequence of one to three bytes after ASCII (all lead bytes, all second and third
    // bytes), and random longer texts mixing ASCII runs with lead and tail bytes.
    std::string s = "abc";
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            for (int c : {-1, 0x41, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF}) {
                s.resize(3);
                s += static_cast<char>(a);
                s += static_cast<char>(b);
                if (c >= 0) s += static_cast<char>(c);
                for (int d : {-1, 0x80, 0xBF, 0x41}) {
                    if (d >= 0) s += static_cast<char>(d);
                    ASSERT_EQ(IsValidUtf8(s), SanitizeUtf8(s) == s) << a << " " << b << " " << c;
                    if (d >= 0) s.pop_back();
                }
            }
        }
    }
    std::mt19937 rng(13);
    const unsigned char pool[] = {'a',  'z',  0x80, 0x9F, 0xA0, 0xBF, 0xC2, 0xDF, 0xE0,
                                  0xE4, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xC0, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string t;
        const size_t length = rng() % 40;
        for (size_t i = 0; i < length; ++i)
            t += rng() % 3 == 0 ? std::string(rng() % 12, 'x')
                                : std::string(1, static_cast<char>(pool[rng() % sizeof pool]));
        ASSERT_EQ(IsValidUtf8(t), SanitizeUtf8(t) == t);
    }
    EXPECT_TRUE(IsValidUtf8("会议室 A301\r\n【普通】𠀀"));
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE0\x9F\xBF"));      // overlong
    EXPECT_FALSE(
        IsValidUtf8("会"
                    "\xE4\xBC"));  // cut
}

}  // namespace
}  // namespace quillet
