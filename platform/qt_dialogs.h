// QtDialogs: the message boxes and file dialog of the program, as Qt's modal dialogs over the
// active window, and the notices as boxes of their own that nothing waits for.
#pragma once

#include "platform/dialogs.h"

namespace quillet {

class QtDialogs final : public Dialogs {
  public:
    void information(const std::string& text, const std::string& title) override;
    void notice(const std::string& text, const std::string& title) override;
    bool question(const std::string& text) override;
    std::optional<std::string> openFile(const std::vector<std::string>& filters,
                                        const std::string& startFolder) override;
    std::optional<std::string> saveFile(const std::vector<std::string>& filters,
                                        const std::string& startFolder,
                                        const std::string& suggestedName) override;
    std::optional<std::string> password(const std::string& text) override;
};

// A filter as Qt's file dialog wants it, showing the pattern as given: "*.wav;*.mp3" becomes
// "*.wav;*.mp3 (*.wav *.mp3)".
std::string QtNameFilter(const std::string& patterns);

}  // namespace quillet
