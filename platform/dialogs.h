// Dialogs: every message box and file-open dialog the windows show goes through here, so that
// tests answer them from a script instead of a modal loop.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillet {

class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // A modal information box with an OK button.
    virtual void information(const std::string& text, const std::string& title) = 0;

    // An information box that does not wait for its answer: it stays open while the program
    // goes on (timers, reminders) and closes with its OK button.
    virtual void notice(const std::string& text, const std::string& title) {
        information(text, title);
    }

    // A modal question titled "提示" with Yes and No; true when the user answers Yes.
    virtual bool question(const std::string& text) = 0;

    // A file-open dialog. Each filter is shown as its own pattern ("*.wav;*.mp3"); the first one
    // is selected. Returns the chosen file's full path, or nothing when the user cancels.
    virtual std::optional<std::string> openFile(const std::vector<std::string>& filters,
                                                const std::string& startFolder) = 0;

    // A file-save dialog with the same filters, proposing suggestedName in startFolder; asks
    // before an existing file is replaced. Nothing when the user cancels.
    virtual std::optional<std::string> saveFile(const std::vector<std::string>& filters,
                                                const std::string& startFolder,
                                                const std::string& suggestedName) = 0;

    // A modal box asking for a password (hidden while typed), with OK and Cancel. Nothing when
    // the user cancels. A platform without one asks nothing.
    virtual std::optional<std::string> password(const std::string& text) { return std::nullopt; }
};

// The title every question box carries.
inline constexpr const char* kQuestionTitle = "提示";

}  // namespace quillet
