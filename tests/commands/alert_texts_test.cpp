#include "commands/alert_texts.h"

#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

TEST(AlertTexts, TintFollowsTheLastPriorityTagInTestOrder) {
    struct Case {
        const char* text;
        Rgb tint;
    };
    const Case cases[] = {
        {"开会", {255, 255, 255}},
        {"开会\r\n【普通】", {209, 255, 131}},
        {"【较急】", {255, 255, 160}},
        {"【紧急】\r\n【较急】", {255, 160, 160}},  // 紧急 is tested last, so it wins
        {"【较急】【普通】", {255, 255, 160}},
    };
    for (const Case& c : cases) EXPECT_EQ(TintOfText(c.text), c.tint) << c.text;
}

TEST(AlertTexts, FirstLineOpensOnlyWebAddressesOrRunsTheUpdate) {
    using K = FirstLineAction::Kind;
    struct Case {
        const char* text;
        K kind;
        const char* address;
    };
    const Case cases[] = {
        {"  http://example.org/a?b=1  \r\n下一行", K::OpenAddress, "http://example.org/a?b=1"},
        {"HTTPS://example.org", K::OpenAddress, "HTTPS://example.org"},
        {"请点击更新Quillet\r\nhttp://x.org", K::UpdateCheck, ""},
        {"开会\r\nhttp://example.org", K::None, ""},  // only the first line counts
        {"file:///etc/passwd http:", K::None, ""},    // contains "http:" but is no address
        {"http://exa mple.org", K::None, ""},         // a blank: not one address
        {"javascript:alert(1)", K::None, ""},
        {"", K::None, ""},
    };
    for (const Case& c : cases) {
        const FirstLineAction a = FirstLineActionOf(c.text);
        EXPECT_EQ(a.kind, c.kind) << c.text;
        EXPECT_EQ(a.address, c.address) << c.text;
    }
}

TEST(AlertTexts, ClockLineHasTwoBlanksBeforeTheWeekday) {
    SetDateSeparators("-");
    const DateValue friday = EncodeDate(2012, 5, 4) + EncodeTime(9, 5, 7);
    EXPECT_EQ(ClockLineText(friday), "现在时间: 2012-05-04 09:05:07  星期五");
    EXPECT_EQ(ClockLineText(EncodeDate(2012, 5, 6)), "现在时间: 2012-05-06 00:00:00  星期日");
}

}  // namespace
}  // namespace quillet
