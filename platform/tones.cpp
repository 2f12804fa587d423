#include "platform/tones.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillet {

std::vector<int16_t> SynthesizeTones(const Tone* tones, size_t count, int sampleRate) {
    std::vector<int16_t> samples;
    if (sampleRate <= 0) return samples;
    // Fades of 3 ms at both ends of each tone: long enough to avoid clicks, short enough that
    // the tune still sounds like separate beeps.
    const int fade = std::max(1, sampleRate * 3 / 1000);
    constexpr double kAmplitude = 0.35 * 32767.0;
    for (size_t t = 0; t < count; ++t) {
        const Tone& tone = tones[t];
        if (tone.ms <= 0) continue;
        const int n = static_cast<int>(static_cast<int64_t>(sampleRate) * tone.ms / 1000);
        const double step = 2.0 * std::numbers::pi * tone.hz / sampleRate;
        for (int i = 0; i < n; ++i) {
            double envelope = 1.0;
            if (i < fade) envelope = static_cast<double>(i) / fade;
            if (n - 1 - i < fade)
                envelope = std::min(envelope, static_cast<double>(n - 1 - i) / fade);
            samples.push_back(
                static_cast<int16_t>(std::lround(kAmplitude * envelope * std::sin(step * i))));
        }
    }
    return samples;
}

}  // namespace quillet
