// FakeMediaPlayer: records every call and lets tests drive the player's state (a file that
// finishes, a file that fails).
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/media_player.h"

namespace quillet {

class FakeMediaPlayer final : public MediaPlayer {
  public:
    bool open(const std::string& path) override {
        calls.push_back("open " + path);
        file_ = path;
        if (missingFiles.count(path)) {
            mode_ = MediaMode::NotOpen;
            error_ = "file not found: " + path;
            return false;
        }
        mode_ = MediaMode::Stopped;
        error_.clear();
        return true;
    }
    std::string fileName() const override { return file_; }
    void play() override {
        calls.push_back("play");
        if (mode_ != MediaMode::NotOpen) {
            mode_ = MediaMode::Playing;
            played.push_back(file_);
        }
    }
    void stop() override {
        calls.push_back("stop");
        if (mode_ == MediaMode::Playing) mode_ = MediaMode::Stopped;
    }
    MediaMode mode() const override { return mode_; }
    void close() override {
        calls.push_back("close");
        mode_ = MediaMode::NotOpen;
        file_.clear();
    }
    std::string lastError() const override { return error_; }
    void setErrorHandler(std::function<void(const std::string&)> h) override {
        errorHandler_ = std::move(h);
    }

    // The file played to its end.
    void finish() {
        if (mode_ == MediaMode::Playing) mode_ = MediaMode::Stopped;
    }
    // Playing failed, as a damaged file would.
    void fail(const std::string& message) {
        mode_ = MediaMode::NotOpen;
        error_ = message;
        if (errorHandler_) errorHandler_(message);
    }
    void setMode(MediaMode m) { mode_ = m; }

    std::vector<std::string> calls;      // "open <path>", "play", "stop", "close", in order
    std::vector<std::string> played;     // the file of each play that started
    std::set<std::string> missingFiles;  // paths open() treats as not existing

  private:
    std::string file_;
    MediaMode mode_ = MediaMode::NotOpen;
    std::string error_;
    std::function<void(const std::string&)> errorHandler_;
};

}  // namespace quillet
