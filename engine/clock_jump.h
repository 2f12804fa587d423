// Telling a sleep or a clock change from time that simply passed: between two looks the date-time
// and the steady clock (which stands still while the computer sleeps) should move on together.
// When they part by more than a few seconds the computer has slept, a virtual machine was
// suspended, or the clock was set; either way the scan should run at once instead of at the
// next interval, so that what fell due meanwhile comes within seconds.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/date_value.h"

namespace quillet {

class ClockJumpWatch {
  public:
    // Looser than a timer's lateness on a busy machine, tighter than anything a user notices.
    static constexpr double kToleranceMs = 3000;

    // True when the date-time moved by other than the steady clock since the previous look.
    bool jumped(DateValue now, uint64_t steadyMs) {
        const bool first = !last_;
        double wallMs = 0;
        double steadyDelta = 0;
        if (!first) {
            wallMs = (now - last_->now) * 86400000.0;
            steadyDelta = static_cast<double>(steadyMs) - static_cast<double>(last_->steady);
        }
        last_ = Look{now, steadyMs};
        return !first && std::fabs(wallMs - steadyDelta) > kToleranceMs;
    }

  private:
    struct Look {
        DateValue now;
        uint64_t steady;
    };
    std::optional<Look> last_;
};

}  // namespace quillet
