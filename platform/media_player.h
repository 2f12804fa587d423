// MediaPlayer: the one invisible player for wave and MP3 files. Open a file, play it once,
// stop, ask for its mode, close. Errors are kept for the caller to look at; nothing blocks.
#pragma once

#include <functional>
#include <string>

namespace quillet {

enum class MediaMode {
    NotOpen,  // no file, or the file could not be played
    Stopped,  // a file is open and ready, not playing
    Playing,
};

class MediaPlayer {
  public:
    virtual ~MediaPlayer() = default;
    // Loads the file without playing it. False (and lastError set) when it does not exist; a file
    // that turns out to be unplayable is reported later through the error handler.
    virtual bool open(const std::string& path) = 0;
    // The file last given to open, as given; empty when closed.
    virtual std::string fileName() const = 0;
    // Plays the open file once from the start.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual MediaMode mode() const = 0;
    // Stops and lets go of the file.
    virtual void close() = 0;
    virtual std::string lastError() const = 0;
    // Called on the user-interface thread when playing fails.
    virtual void setErrorHandler(std::function<void(const std::string&)> handler) = 0;
};

}  // namespace quillet
