// FakePower: records the power requests instead of making them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/power.h"

namespace quillet {

class FakePower final : public Power {
  public:
    bool shutdownComputer(uint32_t flags) override {
        shutdownCalls.push_back(flags);
        return accept;
    }
    void powerOffComputer() override { ++powerOffCalls; }

    std::vector<uint32_t> shutdownCalls;  // flag words, in order
    int powerOffCalls = 0;
    bool accept = true;  // what shutdownComputer answers
};

}  // namespace quillet
