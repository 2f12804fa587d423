// Launcher: opening web pages and documents in the user's programs, and starting programs.
#pragma once

#include <string>

namespace quillet {

struct LaunchResult {
    bool ok = false;
    std::string error;  // why it failed or was refused; empty on success
    explicit operator bool() const { return ok; }
};

// Only http and https addresses are opened: addresses come from record texts and the banner list.
bool IsAllowedWebAddress(const std::string& address);

class Launcher {
  public:
    virtual ~Launcher() = default;
    // Opens an http or https address in the default browser; anything else is refused.
    virtual LaunchResult openWebAddress(const std::string& address) = 0;
    // Opens an existing local file in its associated program.
    virtual LaunchResult openDocument(const std::string& path) = 0;
    // Starts the program at the path as it stands: no shell, no arguments.
    virtual LaunchResult startProgram(const std::string& path) = 0;
};

}  // namespace quillet
