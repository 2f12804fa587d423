// The program's default reminder sound, synthesised: two bell strokes, each a few sine partials
// that die away exponentially. Kept apart from the picture code so that it can be tested alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillet::assets {

inline constexpr int kChimeSampleRate = 44100;

// About one second of mono samples.
std::vector<int16_t> SynthesizeChime(int sampleRate = kChimeSampleRate);

// A complete RIFF/WAVE file: 16-bit PCM, mono.
std::string WaveFile(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace quillet::assets
