#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

TEST(Text, ZeroPadLeft) {
    EXPECT_EQ(ZeroPadLeft(" 7 ", 2), "07");
    EXPECT_EQ(ZeroPadLeft("123", 2), "123");
    EXPECT_EQ(ZeroPadLeft("3", 4), "0003");
    EXPECT_EQ(ZeroPadLeft(" x ", 35), " x ");
    EXPECT_EQ(ZeroPadLeft("", 2), "00");
}

TEST(Text, NormalizeClockText) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"9:30:00", "9:30:00"},      {"下午 1:15:00", "13:15:00"}, {"12:00:00 PM", "12:00:00"},
        {"12:10:00 AM", "0:10:00"},  {"下午 3:05:00", "15:05:00"}, {"上午 12:30:00", "0:30:00"},
        {"上午 9:00:00", "9:00:00"}, {"1:00:00 pm", "13:00:00"},   {"下午 0305", "1505"}};
    for (const Case& c : cases) EXPECT_EQ(NormalizeClockText(c.in), c.out) << c.in;
    EXPECT_THROW(NormalizeClockText("下午 x:05:00"), ConversionError);
}

TEST(Text, ReplaceTextCIRestartsFromTheBeginning) {
    std::string t = "AAMM";
    EXPECT_TRUE(ReplaceTextCI(t, "am", ""));
    EXPECT_EQ(t, "");
    t = "abc";
    EXPECT_FALSE(ReplaceTextCI(t, "x", ""));
    EXPECT_EQ(t, "abc");
    t = "12:00 pM";
    EXPECT_TRUE(ReplaceTextCI(t, "PM", ""));
    EXPECT_EQ(t, "12:00 ");
}

TEST(Text, ReplaceCharAndFileName) {
    EXPECT_EQ(ReplaceChar("2010/02/14", "/", "-"), "2010-02-14");
    EXPECT_EQ(ReplaceChar("aAb", "a", "x"), "xxb");
    EXPECT_EQ(FileNameOfPath("C:\\a\\b.exe"), "b.exe");
    EXPECT_EQ(FileNameOfPath("b.exe"), "b.exe");
    EXPECT_EQ(FileNameOfPath("C:\\a\\"), "");
}

TEST(Text, RemoveMatchingLines) {
    EXPECT_EQ(RemoveMatchingLines("开会\r\n【紧急】\n带材料\r【紧急】", "【紧急】"),
              "开会\r\n带材料\r\n");
    EXPECT_EQ(RemoveMatchingLines("Abc\r\nabc \r\nx", "aBC"), "abc \r\nx\r\n");
    EXPECT_EQ(RemoveMatchingLines("", "x"), "");
}

TEST(Text, StrToInt) {
    EXPECT_EQ(StrToInt("12"), 12);
    EXPECT_EQ(StrToInt(" -3"), -3);
    EXPECT_FALSE(TryStrToInt("1x"));
    EXPECT_FALSE(TryStrToInt(""));
    EXPECT_FALSE(TryStrToInt("99999999999"));
    EXPECT_THROW(StrToInt("√"), ConversionError);
}

}  // namespace
}  // namespace quillet
