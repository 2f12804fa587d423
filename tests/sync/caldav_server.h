// A real CalDAV server for the end-to-end tests, on a free loopback port with its own storage in
// a scratch folder and one calendar named "工作", started and stopped (or killed) by the test:
// Radicale, with one user ("alice") and the calendar "/alice/cal/", plain http or https with a
// self-signed certificate; or Xandikos, which has no passwords (it takes any) and no https,
// with the calendar "/user/calendars/calendar/".
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quillet::sync::testing {

inline constexpr const char* kUser = "alice";
inline constexpr const char* kPassword = "Rad-s3cret-92417";

enum class ServerKind { Radicale, Xandikos };

class CalDavServer {
  public:
    explicit CalDavServer(std::filesystem::path folder, ServerKind kind = ServerKind::Radicale)
        : folder_(std::move(folder)), kind_(kind) {}
    ~CalDavServer() { stop(); }
    CalDavServer(const CalDavServer&) = delete;
    CalDavServer& operator=(const CalDavServer&) = delete;

    // "" when it answers on its port, else why it could not start. A second start uses the
    // same port and storage (a server back after a crash).
    std::string start(bool tls = false);
    void stop();  // SIGTERM, then wait
    void kill();  // SIGKILL, then wait (and, as after a crash, the store put back in order)

    std::string calendarUrl() const;
    std::string serverUrl() const;
    // The events stored in the calendar, read from the storage folder.
    int storedEvents() const;
    // The folder that holds the calendar's objects, one file each.
    std::filesystem::path calendarFolder() const;
    const std::filesystem::path& folder() const { return folder_; }
    ServerKind kind() const { return kind_; }
    bool checksPasswords() const { return kind_ == ServerKind::Radicale; }

  private:
    std::string startRadicale(bool tls);
    std::string startXandikos();
    std::string waitUntilItAnswers(const std::string& name, const std::string& logFile);
    std::filesystem::path folder_;
    ServerKind kind_;
    int port_ = 0;
    bool tls_ = false;
    pid_t pid_ = -1;
    std::string recovered_;  // why the store could not be put back after a kill
};

}  // namespace quillet::sync::testing
