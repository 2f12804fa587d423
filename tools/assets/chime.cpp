#include "tools/assets/chime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillet::assets {

namespace {

struct Partial {
    double ratio;      // to the stroke's pitch
    double amplitude;  // relative
    double decay;      // time constant in seconds
};

// A soft bell: the fundamental rings longest, the upper partials (one slightly inharmonic, as
// in a real bell) give the stroke its brightness and fade first.
constexpr Partial kPartials[] = {
    {1.0, 1.0, 0.28},
    {2.0, 0.42, 0.16},
    {2.76, 0.18, 0.12},
    {4.07, 0.07, 0.07},
};

struct Stroke {
    double start;  // seconds
    double hz;
    double gain;
};

// E6 then C6: a falling major third, the familiar friendly "ding-dong".
constexpr Stroke kStrokes[] = {
    {0.00, 1318.51, 0.9},
    {0.20, 1046.50, 1.0},
};

constexpr double kLength = 1.0;     // seconds
constexpr double kAttack = 0.004;   // seconds: no click at the stroke
constexpr double kFadeOut = 0.100;  // seconds: the file ends in silence

}  // namespace

std::vector<int16_t> SynthesizeChime(int sampleRate) {
    if (sampleRate <= 0) return {};
    const int n = static_cast<int>(kLength * sampleRate);
    std::vector<double> mix(n, 0.0);
    for (const Stroke& s : kStrokes) {
        const int first = static_cast<int>(s.start * sampleRate);
        for (int i = first; i < n; ++i) {
            const double t = static_cast<double>(i - first) / sampleRate;
            const double attack = std::min(1.0, t / kAttack);
            double v = 0;
            for (const Partial& p : kPartials)
                v += p.amplitude * std::exp(-t / p.decay) *
                     std::sin(2.0 * std::numbers::pi * s.hz * p.ratio * t);
            mix[i] += s.gain * attack * v;
        }
    }
    double peak = 0;
    for (double v : mix) peak = std::max(peak, std::abs(v));
    const double scale = peak > 0 ? 0.7 * 32767.0 / peak : 0.0;
    std::vector<int16_t> out(n);
    const int fade = static_cast<int>(kFadeOut * sampleRate);
    for (int i = 0; i < n; ++i) {
        double envelope = 1.0;
        if (n - 1 - i < fade) envelope = static_cast<double>(n - 1 - i) / fade;
        out[i] = static_cast<int16_t>(std::lround(mix[i] * scale * envelope));
    }
    return out;
}

std::string WaveFile(const std::vector<int16_t>& samples, int sampleRate) {
    std::string out;
    auto u32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&out](uint16_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>(v >> 8));
    };
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVE";
    out += "fmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(sampleRate));
    u32(static_cast<uint32_t>(sampleRate) * 2);  // bytes per second
    u16(2);                                      // bytes per frame
    u16(16);                                     // bits per sample
    out += "data";
    u32(dataBytes);
    for (int16_t s : samples) u16(static_cast<uint16_t>(s));
    return out;
}

}  // namespace quillet::assets
