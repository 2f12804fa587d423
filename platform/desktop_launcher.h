// DesktopLauncher: opens addresses and documents through the desktop (its default browser and
// associated programs) and starts programs directly, without a shell.
#pragma once

#include "platform/launcher.h"

namespace quillet {

class DesktopLauncher final : public Launcher {
  public:
    LaunchResult openWebAddress(const std::string& address) override;
    LaunchResult openDocument(const std::string& path) override;
    LaunchResult startProgram(const std::string& path) override;
};

}  // namespace quillet
