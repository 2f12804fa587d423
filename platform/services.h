// PlatformServices: every operating-system service the windows use, handed to them in one piece.
// The program builds the real ones once (MakeRealServices); tests use FakeServices
// (platform/fakes/fake_services.h).
#pragma once

#include <memory>

#include "core/clock.h"
#include "platform/dialogs.h"
#include "platform/key_store.h"
#include "platform/launcher.h"
#include "platform/media_player.h"
#include "platform/notifier.h"
#include "platform/power.h"
#include "platform/pump_delay.h"
#include "platform/secret_store.h"
#include "platform/tones.h"
#include "platform/tray_icon.h"
#include "platform/window_beacons.h"

namespace quillet {

struct PlatformServices {
    Clock& clock;
    Dialogs& dialogs;
    TrayIcon& tray;
    KeyStore& keys;
    Power& power;
    WindowBeacons& beacons;
    Launcher& launcher;
    Tones& tones;
    MediaPlayer& player;
    PumpDelayFn pumpDelay;
    // Desktop notifications; none where the platform has no notification service.
    Notifier* notifier = nullptr;
    // The desktop's secret store for the calendar sync's password; none in a build without one.
    SecretStore* secrets = nullptr;
};

// Owns the real services. Build it once in the program, after the QApplication.
class RealServices {
  public:
    virtual ~RealServices() = default;
    virtual PlatformServices& services() = 0;
};

// Real services: system clock, Qt dialogs, tray, the per-user key store with its autostart file,
// logind, local-socket beacons, the desktop's launcher, Qt Multimedia tones and player, the
// desktop's notification service and its secret store.
// Never called from tests.
std::unique_ptr<RealServices> MakeRealServices();

}  // namespace quillet
