// The synthesised speaker tune.
#include "platform/tones.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillet {
namespace {

// Frequency of a stretch of samples from its zero crossings.
double EstimateHz(const int16_t* s, size_t n, int rate) {
    int crossings = 0;
    for (size_t i = 1; i < n; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    return crossings / 2.0 * rate / static_cast<double>(n);
}

TEST(TonesTest, TuneIsSevenTonesOf50MsEndingAt998Hz) {
    ASSERT_EQ(kSpeakerTune.size(), 7u);
    const int expected[] = {523, 587, 659, 698, 784, 880, 998};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(kSpeakerTune[i].hz, expected[i]);
        EXPECT_EQ(kSpeakerTune[i].ms, 50);
    }
}

TEST(TonesTest, BufferHoldsEachToneAtItsPitch) {
    constexpr int kRate = 44100;
    const auto samples = SynthesizeTones(kSpeakerTune.data(), kSpeakerTune.size(), kRate);
    const size_t perTone = kRate * 50 / 1000;
    ASSERT_EQ(samples.size(), perTone * 7);
    for (size_t t = 0; t < 7; ++t) {
        const int16_t* tone = samples.data() + t * perTone;
        EXPECT_NEAR(EstimateHz(tone, perTone, kRate), kSpeakerTune[t].hz, 25) << t;
        // Starts and ends at silence so the joins do not click.
        EXPECT_EQ(tone[0], 0);
        EXPECT_LE(std::abs(tone[perTone - 1]), 1);
        int peak = 0;
        for (size_t i = 0; i < perTone; ++i) peak = std::max(peak, std::abs(int(tone[i])));
        EXPECT_GT(peak, 8000);
    }
}

TEST(TonesTest, NoRateOrNoLengthGivesNoSamples) {
    EXPECT_TRUE(SynthesizeTones(kSpeakerTune.data(), kSpeakerTune.size(), 0).empty());
    const Tone silent[] = {{440, 0}, {440, -5}};
    EXPECT_TRUE(SynthesizeTones(silent, 2, 8000).empty());
}

}  // namespace
}  // namespace quillet
