// The one file-open dialog of the sound settings: "浏 览" for the default sound and the
// editor's "【声音】" for a record's sound, program or document.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/dialogs.h"

namespace quillet {

// Each filter is shown as its own pattern; the first one is selected.
inline const std::array<const char*, 4> kSoundFileFilters = {"*.wav;*.mp3;*.exe", "*.wav;*.mp3",
                                                             "*.exe", "*.*"};

// The chosen file's full path, or nothing when the user cancels.
std::optional<std::string> ChooseSoundFile(Dialogs& dialogs, const std::string& startFolder);

}  // namespace quillet
