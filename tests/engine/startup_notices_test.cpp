// Start-up notices are held while start-up runs and handed over, once each and in order, when
// the reminders run; before start-up and after the hand-over nothing is held back.
#include "engine/startup_notices.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(StartupNotices, HeldInOrderOnceEachUntilReleasedThenShownAsTheyCome) {
    StartupNotices notices;
    EXPECT_FALSE(notices.hold("before start-up"));
    notices.begin();
    for (const char* text :
         {"提醒记忆文件已损坏", "", "农历年表有误", "提醒记忆文件已损坏", "没有托盘"})
        EXPECT_TRUE(notices.hold(text)) << text;
    EXPECT_EQ(notices.release(),
              (std::vector<std::string>{"提醒记忆文件已损坏", "农历年表有误", "没有托盘"}));
    EXPECT_FALSE(notices.holding());
    EXPECT_FALSE(notices.hold("after the timers"));
    EXPECT_TRUE(notices.release().empty());
}

}  // namespace
}  // namespace quillet
