// The reminder sound: playing an alert's file through the one media player, and closesound,
// which stops it and loads the system's own vq.wav again so the user's file is let go.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/media_player.h"

namespace quillet {

class SoundControl {
  public:
    SoundControl(MediaPlayer& player, std::string systemSound,
                 std::function<bool(const std::string&)> fileExists);

    // Start-up: the player holds vq.wav, opened, not playing. False when the file is missing
    // or the player refuses it (the player's lastError then says why, when it was asked).
    bool loadSystemSound();
    // The program folder is known only once start-up has found it.
    void setSystemSound(std::string systemSound) { systemSound_ = std::move(systemSound); }
    const std::string& systemSound() const { return systemSound_; }
    // Opens the file and plays it once. A file the player cannot take is skipped quietly:
    // the reminder must still rise.
    void play(const std::string& path);
    void stop();
    // closesound.
    void closeSound();

    MediaPlayer& player() { return player_; }

  private:
    MediaPlayer& player_;
    std::string systemSound_;
    std::function<bool(const std::string&)> fileExists_;
};

}  // namespace quillet
