// Tones: the speaker tune and the default beep.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillet {

struct Tone {
    int hz;
    int ms;
};

// Seven tones of 50 ms rising from 523 Hz; the last one is 998 Hz.
inline constexpr std::array<Tone, 7> kSpeakerTune{{
    {523, 50},
    {587, 50},
    {659, 50},
    {698, 50},
    {784, 50},
    {880, 50},
    {998, 50},
}};

// Mono 16-bit samples of the tones one after another, each a sine with short fade-in and
// fade-out so that the joins do not click.
std::vector<int16_t> SynthesizeTones(const Tone* tones, size_t count, int sampleRate);

class Tones {
  public:
    virtual ~Tones() = default;
    // Sounds the speaker tune; returns at once, the tune plays on. Silent without audio device.
    virtual void playTune() = 0;
    // The desktop's default beep.
    virtual void beep() = 0;
};

}  // namespace quillet
