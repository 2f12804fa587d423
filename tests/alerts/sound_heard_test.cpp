// The reminder sound through a real sound server: the samples that reach the null sink's
// monitor are measured. The default sound is loaded at start-up and again by closesound long
// before an alert plays it; it must be heard then, for the first alert and every later one.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <cstdlib>
#include <string>

#include "alert_fixture.h"
#include "engine/reminder_scan.h"
#include "null_sink.h"
#include "platform/qt_media_player.h"
#include "tools/assets/chime.h"

namespace quillet::test {
extern NullSinkServer* gSoundServer;
extern bool gSoundServerUp;
}  // namespace quillet::test

namespace quillet {
namespace {

using test::AddRecord;
using test::At;
using test::RecordSpec;

// Longer than the second or two after which a sound left waiting in the player went silent.
constexpr int kIdleMs = 4000;

void WriteChime(const std::string& path) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::string wave = assets::WaveFile(assets::SynthesizeChime(), assets::kChimeSampleRate);
    f.write(wave.data(), static_cast<qint64>(wave.size()));
}

class SoundHeard : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::gSoundServerUp) {
            const std::string why = "no private sound server: " + test::gSoundServer->why();
            // CI has the packages: there the test must run, not pass by skipping.
            if (!qEnvironmentVariableIsEmpty("CI")) FAIL() << why;
            GTEST_SKIP() << why;
        }
        ASSERT_TRUE(test::gSoundServer->startRecording()) << test::gSoundServer->why();
        WriteChime(world.vqWav);
        world.settings.beep = false;
    }

    void scanTick() {
        world.alerts().dispatcher().scanTick([this] {
            Scan(world.table, world.fakes.clock, lunar, false, world.lists.pending,
                 [](ScheduleTable&) { return std::optional<std::string>(); });
        });
    }
    std::string addDue(const std::string& subject, int minute, std::string sound = "") {
        RecordSpec spec;
        spec.subject = subject;
        spec.time = EncodeTime(9, minute, 0);
        spec.sound = std::move(sound);
        return AddRecord(world.table, spec, 4242 + static_cast<uint32_t>(minute));
    }
    // Runs what starts the sound, then waits for the player's end of media and a little of
    // the recorder's lag; what reached the monitor meanwhile.
    template <typename Start>
    test::SampleStats listen(Start start) {
        const size_t mark = test::gSoundServer->recorded();
        start();
        EXPECT_EQ(player.mode(), MediaMode::Playing);
        // The one-second chime; a stream that never drains never reaches its end.
        QDeadlineTimer deadline(8000);
        while (player.mode() == MediaMode::Playing && !deadline.hasExpired()) QTest::qWait(20);
        EXPECT_EQ(player.mode(), MediaMode::Stopped) << player.lastError();
        // The recorder lags behind the sink, more so on a busy machine: give it up to three
        // seconds to bring in what was played before judging.
        QDeadlineTimer recorderLag(3000);
        test::SampleStats stats = test::gSoundServer->statsSince(mark);
        while (!LoudEnough(stats) && !recorderLag.hasExpired()) {
            QTest::qWait(50);
            stats = test::gSoundServer->statsSince(mark);
        }
        return stats;
    }
    static bool LoudEnough(const test::SampleStats& s) {
        // The chime rings loud for most of its second.
        return s.peak > 8000 && s.loud > static_cast<size_t>(test::NullSinkServer::kRate / 4);
    }
    static void ExpectHeard(const test::SampleStats& s, const char* what) {
        EXPECT_GT(s.peak, 8000) << what;
        EXPECT_GT(s.loud, static_cast<size_t>(test::NullSinkServer::kRate / 4))
            << what << ": " << s.loud << " loud samples of " << s.samples;
    }

    QtMediaPlayer player;
    test::AlertWorld world{At(8, 59, 50), &player};
    LunarYearList lunar;
};

TEST_F(SoundHeard, DefaultSoundLoadedLongBeforeIsHeardAtEveryAlert) {
    // Start-up loads the system sound into the player; the first alert comes much later.
    ASSERT_TRUE(world.alerts().sound().loadSystemSound()) << player.lastError();
    addDue("早会", 0);
    QTest::qWait(kIdleMs);
    world.fakes.clock.set(At(9, 0, 5));
    ExpectHeard(listen([&] { scanTick(); }), "first alert");
    ASSERT_EQ(world.window().listRows(), std::vector<std::string>{"早会"});
    world.window().closeAlerts();  // closesound: stopped, vq.wav stays loaded

    // A record with its own copy of the sound, then closesound loads vq.wav again.
    const std::string own = world.folder + "own.wav";
    WriteChime(own);
    addDue("午饭", 1, own);
    world.fakes.clock.set(At(9, 1, 5));
    ExpectHeard(listen([&] { scanTick(); }), "record's own sound");
    world.window().closeAlerts();
    EXPECT_EQ(player.fileName(), world.vqWav);

    QTest::qWait(kIdleMs);
    addDue("下午会", 2);
    world.fakes.clock.set(At(9, 2, 5));
    ExpectHeard(listen([&] { scanTick(); }), "default sound after closesound and a wait");
    world.window().closeAlerts();

    // And straight on: the countdown's reminder, then another, with the default sound.
    for (int round = 0; round < 3; ++round) {
        ExpectHeard(listen([&] { world.alerts().dispatcher().raiseCountdownReminder("时间到"); }),
                    "countdown reminder");
        world.window().closeAlerts();
    }
}

}  // namespace
}  // namespace quillet
