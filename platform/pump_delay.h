// PumpDelay: a wait that keeps the windows alive by processing the Qt event queue.
#pragma once

#include <cstdint>
#include <functional>

#include "core/clock.h"

namespace quillet {

// Until the clock's tick count has moved on by ms (modulo 2^32): process all pending events, then
// sleep 10 ms. A zero or negative request returns at once without processing anything.
void PumpDelay(int32_t ms, const Clock& clock);

// The same loop with the 10 ms sleep supplied by the caller (tests advance a fake clock there).
void PumpDelay(int32_t ms, const Clock& clock, const std::function<void()>& sleepStep);

// What the windows call; the services hold the real one or a fake that does not wait.
using PumpDelayFn = std::function<void(int32_t ms)>;

}  // namespace quillet
