// FakeTones: counts tunes and beeps.
#pragma once

#include "platform/tones.h"

namespace quillet {

class FakeTones final : public Tones {
  public:
    void playTune() override { ++tunes; }
    void beep() override { ++beeps; }
    int tunes = 0;
    int beeps = 0;
};

}  // namespace quillet
