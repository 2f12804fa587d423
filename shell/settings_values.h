// The settings as the program holds them between start-up and the end: the states of the
// controls that vq.ini feeds, whichever window shows them (pages that are not built yet keep
// their values here, so a save writes back exactly what was read), and the web pages of the
// options page and the banner.
#pragma once

#include <string>

#include "data/settings.h"

namespace quillet::shell {

struct SettingsValues : quillet::Settings {
    // Read from vq.ini when the file names them, never written back.
    std::string helpUrl = "https://quillet.example.org/help";
    std::string downloadUrl = "https://quillet.example.org/download";
    std::string feedbackUrl = "https://quillet.example.org/feedback";
    std::string bannerUrl = "https://quillet.example.org/";
};

}  // namespace quillet::shell
