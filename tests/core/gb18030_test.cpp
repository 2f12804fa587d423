#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

TEST(Gb18030, RoundTripAndByteCounts) {
    const std::string text = "日程提醒: abc　－－(123)";
    const std::string gb = EncodeGb18030(text);
    EXPECT_EQ(gb.size(), GbByteLength(text));
    EXPECT_EQ(GbByteLength("日程"), 4u);
    EXPECT_EQ(GbByteLength("𠀀"), 4u);  // outside GBK: four GB18030 bytes
    EXPECT_EQ(DecodeGb18030(gb), text);
    EXPECT_EQ(EncodeGb18030("年"), "\xC4\xEA");
}

// The length is counted per character from what the converter made of each one; it must
// agree with converting the whole text, also around bad bytes, cut sequences, surrogates and
// characters outside GBK.
TEST(Gb18030, ByteLengthAgreesWithTheWholeConversion) {
    const char* texts[] = {
        "",
        "abc",
        "√▉||季农日一六",
        "€☺️𠀀�",
        "a\xFF"
        "b日",
        "日\xE6\x97",
        "\xED\xA0\x80x",
        "\xC0\xAF程",
        "\xF4\x90\x80\x80年",
        "【00月第2个】內容－－(1)",
        "\x80\xBF",
    };
    for (const char* t : texts) {
        EXPECT_EQ(GbByteLength(t), EncodeGb18030(t).size()) << t;
        EXPECT_EQ(GbByteLength(t), EncodeGb18030(t).size()) << t;  // once learnt, the same
    }
}

TEST(Gb18030, InvalidBytesAreReported) {
    EXPECT_FALSE(DecodeGb18030("\xC4"));        // cut in the middle of a character
    EXPECT_FALSE(DecodeGb18030("ab\xFF\xFF"));  // not a GB18030 sequence
    EXPECT_EQ(DecodeGb18030Lossy("a\xFF"
                                 "b"),
              "a\xEF\xBF\xBD"
              "b");
}

TEST(Gb18030, TruncateAndSliceCutAtCharacterBoundaries) {
    EXPECT_EQ(GbTruncate("ab日程", 3), "ab");
    EXPECT_EQ(GbTruncate("ab日程", 4), "ab日");
    EXPECT_EQ(GbTruncate("a𠀀b", 4), "a");
    EXPECT_EQ(GbTruncate("a𠀀b", 5), "a𠀀");
    EXPECT_EQ(GbSlice("2010年01月初一", 0, 4), "2010");
    EXPECT_EQ(GbSlice("2010年01月初一", 6, 2), "01");
    EXPECT_EQ(GbSlice("2010年01月初一", 10, 4), "初一");
    EXPECT_EQ(GbSlice("2010年01月初一", 11, 4), "一");
}

}  // namespace
}  // namespace quillet
