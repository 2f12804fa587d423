// The fakes that other layers' tests lean on: their scripted behaviour must hold.
#include <gtest/gtest.h>

#include "platform/fakes/fake_services.h"

namespace quillet {
namespace {

TEST(FakeServicesTest, PumpDelayMovesTheClockWithoutWaiting) {
    FakeServices fakes(40000.5, 100);
    int during = 0;
    fakes.onPump = [&](int32_t) { ++during; };
    fakes.services().pumpDelay(300);
    fakes.services().pumpDelay(0);
    fakes.services().pumpDelay(-5);
    EXPECT_EQ(fakes.clock.tickCount(), 400u);
    EXPECT_EQ(fakes.pumps, (std::vector<int32_t>{300, 0, -5}));
    EXPECT_EQ(during, 1);
}

TEST(FakeServicesTest, DialogsAnswerFromTheScript) {
    FakeServices fakes;
    auto& d = fakes.services().dialogs;
    fakes.dialogs.answers = {true};
    EXPECT_TRUE(d.question("q1"));
    EXPECT_FALSE(d.question("q2"));  // script used up: the default answer
    fakes.dialogs.files = {std::string("/x/a.wav"), std::nullopt};
    EXPECT_EQ(d.openFile({"*.wav"}, "/x"), std::optional<std::string>("/x/a.wav"));
    EXPECT_EQ(d.openFile({"*.wav"}, "/x"), std::nullopt);
    d.information("done", "t");
    EXPECT_EQ(fakes.dialogs.questionTexts(), (std::vector<std::string>{"q1", "q2"}));
    EXPECT_EQ(fakes.dialogs.informationTexts(), (std::vector<std::string>{"done"}));
    EXPECT_EQ(fakes.dialogs.shown[0].title, "提示");
}

TEST(FakeServicesTest, BeaconsTellOwnAndOtherCopies) {
    FakeServices fakes;
    auto& b = fakes.services().beacons;
    int closes = 0;
    EXPECT_FALSE(b.exists(kRunningTitle));
    EXPECT_TRUE(b.claim(kRunningTitle, [&] { ++closes; }));
    EXPECT_TRUE(b.postClose(kRunningTitle));
    EXPECT_EQ(closes, 1);
    fakes.beacons.holdElsewhere(kQuittingTitle);
    EXPECT_FALSE(b.claim(kQuittingTitle, {}));
    EXPECT_TRUE(b.postClose(kQuittingTitle));
    EXPECT_FALSE(b.exists(kQuittingTitle));
    EXPECT_FALSE(b.postClose(kUpdateProgressTitle));
}

TEST(FakeServicesTest, PlayerStateIsDrivenByTheTest) {
    FakeServices fakes;
    auto& p = fakes.services().player;
    std::string reported;
    p.setErrorHandler([&](const std::string& e) { reported = e; });
    EXPECT_EQ(p.mode(), MediaMode::NotOpen);
    EXPECT_TRUE(p.open("/x/vq.wav"));
    p.play();
    EXPECT_EQ(p.mode(), MediaMode::Playing);
    fakes.player.finish();
    EXPECT_EQ(p.mode(), MediaMode::Stopped);
    fakes.player.missingFiles.insert("/gone.mp3");
    EXPECT_FALSE(p.open("/gone.mp3"));
    EXPECT_EQ(p.mode(), MediaMode::NotOpen);
    fakes.player.fail("damaged");
    EXPECT_EQ(reported, "damaged");
    EXPECT_EQ(fakes.player.played, (std::vector<std::string>{"/x/vq.wav"}));
}

}  // namespace
}  // namespace quillet
