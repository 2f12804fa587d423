// QtMediaPlayer: the media player on Qt Multimedia (QMediaPlayer with an audio output). The
// player and its output are made at the first play: until a sound is heard, the program holds
// none of the sound stack (GStreamer, its plugins and the sound devices' list).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/media_player.h"

class QMediaPlayer;
class QAudioOutput;

namespace quillet {

class QtMediaPlayer final : public MediaPlayer {
  public:
    QtMediaPlayer();
    ~QtMediaPlayer() override;

    bool open(const std::string& path) override;
    std::string fileName() const override { return file_; }
    void play() override;
    void stop() override;
    MediaMode mode() const override;
    void close() override;
    std::string lastError() const override { return error_; }
    void setErrorHandler(std::function<void(const std::string&)> handler) override {
        errorHandler_ = std::move(handler);
    }

  private:
    void makePlayer();
    void fail(const std::string& message);
    // Stops and drops the stream (and with it the file) the player holds.
    void release();

    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    std::string file_;
    std::string error_;
    bool failed_ = false;
    std::function<void(const std::string&)> errorHandler_;
};

}  // namespace quillet
