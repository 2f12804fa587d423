// PumpDelay: its loop against a fake clock, so nothing really waits.
#include "platform/pump_delay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "core/clock.h"

namespace quillet {
namespace {

TEST(PumpDelayTest, ZeroOrNegativeReturnsAtOnceWithoutProcessingEvents) {
    FakeClock clock;
    for (int32_t ms : {0, -1, -300}) {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        int steps = 0;
        PumpDelay(ms, clock, [&] { ++steps; });
        EXPECT_FALSE(ran) << ms;
        EXPECT_EQ(steps, 0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(ran);
    }
}

TEST(PumpDelayTest, ProcessesEventsAndSleepsInStepsUntilTheTimeHasPassed) {
    struct Case {
        uint32_t startTicks;
        int32_t ms;
        int steps;
    } cases[] = {
        {1000, 300, 30}, {1000, 5, 1}, {0xFFFFFFF0u, 100, 10},  // across the counter's wrap-around
    };
    for (const auto& c : cases) {
        FakeClock clock(0, c.startTicks);
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        int steps = 0;
        PumpDelay(c.ms, clock, [&] {
            ++steps;
            clock.advanceMs(10);
        });
        EXPECT_TRUE(ran);
        EXPECT_EQ(steps, c.steps) << c.ms;
    }
}

}  // namespace
}  // namespace quillet
