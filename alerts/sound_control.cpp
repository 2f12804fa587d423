#include "alerts/sound_control.h"

#include <utility>

namespace quillet {

SoundControl::SoundControl(MediaPlayer& player, std::string systemSound,
                           std::function<bool(const std::string&)> fileExists)
    : player_(player), systemSound_(std::move(systemSound)), fileExists_(std::move(fileExists)) {}

bool SoundControl::loadSystemSound() {
    if (!fileExists_(systemSound_)) return false;
    return player_.open(systemSound_);
}

void SoundControl::play(const std::string& path) {
    if (path.empty() || !fileExists_(path)) return;
    if (player_.open(path)) player_.play();
}

void SoundControl::stop() {
    player_.stop();
}

void SoundControl::closeSound() {
    const MediaMode mode = player_.mode();
    if (mode != MediaMode::Playing && mode != MediaMode::Stopped) return;
    player_.stop();
    if (player_.fileName() == systemSound_) return;
    if (fileExists_(systemSound_)) player_.open(systemSound_);
}

}  // namespace quillet
