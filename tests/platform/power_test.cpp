// Which request the shutdown flag words make.
#include "platform/power.h"

#include <gtest/gtest.h>

#include "platform/logind_power.h"

namespace quillet {
namespace {

TEST(PowerTest, FlagWordsMapToLoginManagerMethods) {
    struct Case {
        uint32_t flags;
        PowerAction action;
        const char* method;
    } cases[] = {
        {kShutdownFlagsReboot, PowerAction::Reboot, "Reboot"},
        {kShutdownFlagsPowerOff, PowerAction::PowerOff, "PowerOff"},
        {1, PowerAction::PowerOff, "PowerOff"},
        {2, PowerAction::Reboot, "Reboot"},
        {0, PowerAction::None, ""},  // log-off: not ours to ask for
        {4, PowerAction::None, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PowerActionForFlags(c.flags), c.action) << c.flags;
        EXPECT_EQ(LogindMethodFor(c.action).toStdString(), c.method);
    }
}

}  // namespace
}  // namespace quillet
