// FakeServices: owns one fake of every platform service and a FakeClock, and hands them out as
// PlatformServices. Its PumpDelay does not wait: it records the request and moves the fake clock
// on by it, then runs onPump (tests use it to let something happen "during" the wait).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/clock.h"
#include "platform/fakes/fake_dialogs.h"
#include "platform/fakes/fake_key_store.h"
#include "platform/fakes/fake_launcher.h"
#include "platform/fakes/fake_media_player.h"
#include "platform/fakes/fake_notifier.h"
#include "platform/fakes/fake_power.h"
#include "platform/fakes/fake_secret_store.h"
#include "platform/fakes/fake_tones.h"
#include "platform/fakes/fake_tray_icon.h"
#include "platform/fakes/fake_window_beacons.h"
#include "platform/services.h"

namespace quillet {

class FakeServices {
  public:
    explicit FakeServices(DateValue now = 0, uint32_t ticks = 1000) : clock(now, ticks) {}
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    PlatformServices& services() { return services_; }

    FakeClock clock;
    FakeDialogs dialogs;
    FakeTrayIcon tray;
    FakeKeyStore keys;
    FakePower power;
    FakeWindowBeacons beacons;
    FakeLauncher launcher;
    FakeTones tones;
    FakeMediaPlayer player;
    FakeNotifier notifier;
    FakeSecretStore secrets;

    std::vector<int32_t> pumps;           // every PumpDelay request, in order
    std::function<void(int32_t)> onPump;  // runs after the clock has moved on

  private:
    void pump(int32_t ms) {
        pumps.push_back(ms);
        if (ms <= 0) return;
        clock.advanceMs(ms);
        if (onPump) onPump(ms);
    }

    PlatformServices services_{clock,     dialogs,  tray,  keys,   power,
                               beacons,   launcher, tones, player, [this](int32_t ms) { pump(ms); },
                               &notifier, &secrets};
};

}  // namespace quillet
