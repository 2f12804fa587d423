// The check for a font that shows the interface's Chinese texts, against the machine's real
// fonts through fontconfig: the installed CJK font passes; a desktop with only a Latin font
// (a fontconfig file of the test's own) is told so in English and Chinese.
#include "platform/interface_font.h"

#include <gtest/gtest.h>

#include <QString>

namespace quillet {
namespace {

bool OnlyLatinFonts() {
    return qEnvironmentVariable("FONTCONFIG_FILE").endsWith(QStringLiteral("latin-fonts.conf"));
}

TEST(InterfaceFont, AnInstalledChineseFontShowsTheInterfaceAndNothingIsSaid) {
    if (OnlyLatinFonts()) GTEST_SKIP() << "run with the Latin fonts only";
    EXPECT_EQ(InterfaceFontProblem(), "");
}

TEST(InterfaceFont, WithoutAChineseFontTheUserIsToldInEnglishAndChinese) {
    if (!OnlyLatinFonts()) GTEST_SKIP() << "run by the test platform.without_chinese_font";
    const std::string said = InterfaceFontProblem();
    EXPECT_NE(said.find("Install a Chinese font"), std::string::npos) << said;
    EXPECT_NE(said.find("fonts-noto-cjk"), std::string::npos) << said;
    EXPECT_NE(said.find("请安装中文字体"), std::string::npos) << said;
}

}  // namespace
}  // namespace quillet
