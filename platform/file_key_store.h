// FileKeyStore: the key store of one user, kept in a small JSON file (per-user configuration
// folder, Quillet/keys.json). The autorun value is also mirrored as a desktop autostart entry,
// because that is what the desktop reads at logon.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/key_store.h"

namespace quillet {

class FileKeyStore final : public KeyStore {
  public:
    // storeFile holds the values; autostartDir receives quillet.desktop for the autorun value.
    FileKeyStore(std::filesystem::path storeFile, std::filesystem::path autostartDir);

    // $XDG_CONFIG_HOME/Quillet/keys.json and $XDG_CONFIG_HOME/autostart (~/.config by default).
    static std::filesystem::path DefaultStoreFile();
    static std::filesystem::path DefaultAutostartDir();

    bool keyExists(RootKey root, const std::string& keyPath) const override;
    std::optional<std::string> value(RootKey root, const std::string& keyPath,
                                     const std::string& name) const override;
    bool setValue(RootKey root, const std::string& keyPath, const std::string& name,
                  const std::string& data) override;

    // The reason the last write failed; empty after a good one.
    const std::string& lastError() const { return error_; }
    std::filesystem::path autostartFile() const { return autostartDir_ / "quillet.desktop"; }

  private:
    bool mirrorAutorun(const std::string& data);

    std::filesystem::path storeFile_;
    std::filesystem::path autostartDir_;
    std::string error_;
};

// The executable path an autorun value names: the trimmed text, without its enclosing double
// quotes when it has them.
std::string AutorunPathOfValue(const std::string& data);

// One argument of a desktop entry's Exec key, quoted and escaped so that the desktop runs exactly
// that path: inside double quotes ", `, $ and \ get a backslash, % is doubled, and then the
// string-value escape doubles every backslash again. Nothing when the path holds a control
// character, which an Exec line cannot carry.
std::optional<std::string> DesktopExecArgument(const std::string& path);

// The whole autostart entry that starts the program at logon; nothing when the path cannot be
// written into an Exec line.
std::optional<std::string> AutostartDesktopEntry(const std::string& executablePath);

}  // namespace quillet
