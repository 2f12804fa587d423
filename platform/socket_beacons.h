// SocketBeacons: window beacons over local sockets. Each claimed title listens on a socket in
// the user's runtime folder whose name is a hash of the title; finding a title is connecting
// to it, a close request is a short message on that connection.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/window_beacons.h"

class QLocalServer;

namespace quillet {

class SocketBeacons final : public WindowBeacons {
  public:
    // runtimeDir: a folder only this user can enter; empty means the user's runtime folder
    // ($XDG_RUNTIME_DIR).
    explicit SocketBeacons(QString runtimeDir = {});
    ~SocketBeacons() override;

    bool claim(const std::string& title, std::function<void()> onCloseRequest) override;
    void release(const std::string& title) override;
    bool exists(const std::string& title) override;
    bool postClose(const std::string& title) override;

    // The socket that stands for the title.
    QString socketPath(const std::string& title) const;

  private:
    struct Held;
    std::map<std::string, std::unique_ptr<Held>> held_;
    QString runtimeDir_;
};

// The message a close request sends.
inline constexpr const char* kBeaconCloseMessage = "quillet-close\n";

}  // namespace quillet
