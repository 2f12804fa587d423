// Clock: where every "now" and every millisecond tick count comes from. The program passes a
// SystemClock; tests pass a FakeClock and move it by hand.
#pragma once

#include <cstdint>

#include "core/date_value.h"

namespace quillet {

class Clock {
  public:
    virtual ~Clock() = default;
    // Local date and time.
    virtual DateValue now() const = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32 like the platform's counter.
    virtual uint32_t tickCount() const = 0;
    // Milliseconds of a clock that stands still while the computer sleeps (or a virtual machine
    // is suspended) and that no one sets: compared with now(), it tells a sleep or a clock
    // change from time that simply passed.
    virtual uint64_t steadyMs() const = 0;
};

class SystemClock final : public Clock {
  public:
    DateValue now() const override;
    uint32_t tickCount() const override;
    uint64_t steadyMs() const override;
};

class FakeClock final : public Clock {
  public:
    explicit FakeClock(DateValue now = 0, uint32_t ticks = 1000) : now_(now), ticks_(ticks) {}
    DateValue now() const override { return now_; }
    uint32_t tickCount() const override { return ticks_; }
    uint64_t steadyMs() const override { return steady_; }
    // Sets the date-time alone, as a clock change or a sleep does.
    void set(DateValue now) { now_ = now; }
    void setTicks(uint32_t ticks) { ticks_ = ticks; }
    // Moves both the date-time and the tick count on.
    void advanceMs(int64_t ms) {
        now_ += static_cast<double>(ms) / 86400000.0;
        ticks_ += static_cast<uint32_t>(ms);
        steady_ += static_cast<uint64_t>(ms);
    }

  private:
    DateValue now_;
    uint32_t ticks_;
    uint64_t steady_ = 0;
};

}  // namespace quillet
