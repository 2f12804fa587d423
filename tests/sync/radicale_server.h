// A real CalDAV server for the end-to-end tests: Radicale on a free loopback port, with its own
// storage folder, user file and configuration in a scratch folder, one user ("alice") and one
// calendar ("/alice/cal/"); plain http, or https with a self-signed certificate. Started and
// stopped (or killed) by the test.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quillet::sync::testing {

inline constexpr const char* kUser = "alice";
inline constexpr const char* kPassword = "Rad-s3cret-92417";

class RadicaleServer {
  public:
    explicit RadicaleServer(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~RadicaleServer() { stop(); }

    // "" when it answers on its port, else why it could not start. A second start uses the
    // same port and storage (a server back after a crash).
    std::string start(bool tls = false);
    void stop();  // SIGTERM, then wait
    void kill();  // SIGKILL, then wait

    std::string calendarUrl() const;
    std::string serverUrl() const;
    // The events stored in the calendar, read from the storage folder.
    int storedEvents() const;
    const std::filesystem::path& folder() const { return folder_; }

  private:
    std::filesystem::path folder_;
    int port_ = 0;
    bool tls_ = false;
    pid_t pid_ = -1;
};

}  // namespace quillet::sync::testing
