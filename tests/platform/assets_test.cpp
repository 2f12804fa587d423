// The generated assets: the chime is a sound file our own player accepts, and the pictures have
// the sizes the windows expect.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstring>

#include "platform/qt_media_player.h"
#include "tools/assets/chime.h"
#include "tools/assets/pictures.h"

namespace quillet {
namespace {

using namespace quillet::assets;

uint32_t U32At(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

TEST(AssetsTest, ChimeIsAboutOneSecondOfPcmThatRingsAndEndsInSilence) {
    const auto samples = SynthesizeChime();
    ASSERT_EQ(samples.size(), static_cast<size_t>(kChimeSampleRate));
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 32767);  // headroom: never clipped
    EXPECT_EQ(samples.back(), 0);
    // Loud at the strokes, much quieter near the end: it decays.
    auto rms = [&](size_t from, size_t n) {
        double sum = 0;
        for (size_t i = from; i < from + n; ++i) sum += double(samples[i]) * samples[i];
        return std::sqrt(sum / n);
    };
    EXPECT_GT(rms(9500, 2000), 6 * rms(37000, 2000));
    EXPECT_EQ(SynthesizeChime(), samples);  // reproducible
}

TEST(AssetsTest, WaveFileHeaderDescribes16BitMonoPcm) {
    const std::vector<int16_t> samples = {0, 1000, -1000, 0};
    const std::string wav = WaveFile(samples, 8000);
    ASSERT_EQ(wav.size(), 44u + 8u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(U32At(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wav[20], 1);  // PCM
    EXPECT_EQ(wav[22], 1);  // mono
    EXPECT_EQ(U32At(wav, 24), 8000u);
    EXPECT_EQ(wav[34], 16);  // bits
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(U32At(wav, 40), 8u);
    int16_t second;
    std::memcpy(&second, wav.data() + 46, 2);
    EXPECT_EQ(second, 1000);
}

TEST(AssetsTest, ChimePlaysToItsEndInOurPlayer) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/vq.wav";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const std::string wav = WaveFile(SynthesizeChime(), kChimeSampleRate);
        f.write(wav.data(), static_cast<qint64>(wav.size()));
    }
    QtMediaPlayer player;
    std::string error;
    player.setErrorHandler([&](const std::string& e) { error = e; });
    ASSERT_TRUE(player.open(path.toStdString()));
    EXPECT_EQ(player.mode(), MediaMode::Stopped);
    player.play();
    QTRY_COMPARE_WITH_TIMEOUT(player.mode(), MediaMode::Playing, 5000);
    // Played once, then stopped by itself.
    QTRY_COMPARE_WITH_TIMEOUT(player.mode(), MediaMode::Stopped, 10000);
    EXPECT_EQ(error, "");
}

TEST(AssetsTest, PicturesHaveTheSizesOfTheirWindows) {
    struct Case {
        QImage image;
        QSize size;
    } cases[] = {
        {DrawAppIcon(64), {64, 64}},
        {DrawBanner(1), {669, 36}},
        {DrawBanner(kBannerCount), {669, 36}},
        {DrawSearchBackground(), {376, 334}},
        {DrawAboutBackground(), {400, 258}},
        {DrawMonthGridBackground(), {480, 250}},
        {DrawMonthListBackground(), {180, 120}},
        {DrawMiniCalendarHeader(), {175, 166}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.image.size(), c.size);
    const QImage icon = DrawAppIcon(64);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);      // transparent around
    EXPECT_EQ(qAlpha(icon.pixel(20, 40)), 255);  // the calendar page
    // Dark enough for the mini calendar's white text.
    EXPECT_LT(qGray(DrawMiniCalendarHeader().pixel(80, 80)), 60);
    EXPECT_EQ(DrawBanner(2), DrawBanner(2));
}

}  // namespace
}  // namespace quillet
