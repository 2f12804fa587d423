// The real services of the program, built once after the QApplication.
#include "platform/dbus_notifier.h"
#include "platform/desktop_launcher.h"
#include "platform/file_key_store.h"
#include "platform/logind_power.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_media_player.h"
#include "platform/qt_tones.h"
#include "platform/qt_tray_icon.h"
#include "platform/services.h"
#include "platform/socket_beacons.h"

namespace quillet {

namespace {

class RealServicesImpl final : public RealServices {
  public:
    RealServicesImpl()
        : keys_(FileKeyStore::DefaultStoreFile(), FileKeyStore::DefaultAutostartDir()),
          services_{clock_,     dialogs_,
                    tray_,      keys_,
                    power_,     beacons_,
                    launcher_,  tones_,
                    player_,    [this](int32_t ms) {
                        PumpDelay(ms, clock_); },
                    &notifier_, secrets_.get()} {}

    PlatformServices& services() override { return services_; }

  private:
    SystemClock clock_;
    QtDialogs dialogs_;
    QtTrayIcon tray_;
    FileKeyStore keys_;
    LogindPower power_;
    SocketBeacons beacons_;
    DesktopLauncher launcher_;
    QtTones tones_;
    QtMediaPlayer player_;
    DBusNotifier notifier_;
    std::unique_ptr<SecretStore> secrets_ = MakeKeychainSecretStore();
    PlatformServices services_;
};

}  // namespace

std::unique_ptr<RealServices> MakeRealServices() {
    return std::make_unique<RealServicesImpl>();
}

}  // namespace quillet
