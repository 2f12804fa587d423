#include "alerts/sound_dialog.h"

#include <vector>

namespace quillet {

std::optional<std::string> ChooseSoundFile(Dialogs& dialogs, const std::string& startFolder) {
    const std::vector<std::string> filters(kSoundFileFilters.begin(), kSoundFileFilters.end());
    return dialogs.openFile(filters, startFolder);
}

}  // namespace quillet
