// FakeDialogs: answers questions and file dialogs from a script and records what was shown.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

namespace quillet {

class FakeDialogs final : public Dialogs {
  public:
    enum class Kind { Information, Question, OpenFile, SaveFile, Password };
    struct Shown {
        Kind kind;
        std::string title;
        std::string text;  // the message; for OpenFile the start folder, for SaveFile the
                           // start folder and the proposed name joined by "/"
        std::vector<std::string> filters;
        bool waited = true;  // false for a notice, which nothing waits for
    };

    void information(const std::string& text, const std::string& title) override {
        shown.push_back({Kind::Information, title, text, {}});
        if (whileInformationShown) whileInformationShown(shown.back());
    }
    void notice(const std::string& text, const std::string& title) override {
        shown.push_back({Kind::Information, title, text, {}, false});
        if (whileInformationShown) whileInformationShown(shown.back());
    }
    bool question(const std::string& text) override {
        shown.push_back({Kind::Question, kQuestionTitle, text, {}});
        if (answers.empty()) return defaultAnswer;
        bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> openFile(const std::vector<std::string>& filters,
                                        const std::string& startFolder) override {
        shown.push_back({Kind::OpenFile, "", startFolder, filters});
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }

    std::optional<std::string> saveFile(const std::vector<std::string>& filters,
                                        const std::string& startFolder,
                                        const std::string& suggestedName) override {
        shown.push_back({Kind::SaveFile, "", startFolder + "/" + suggestedName, filters});
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }

    std::optional<std::string> password(const std::string& text) override {
        shown.push_back({Kind::Password, "", text, {}});
        if (whilePasswordAsked) whilePasswordAsked();
        if (passwords.empty()) return std::nullopt;
        auto answer = passwords.front();
        passwords.pop_front();
        return answer;
    }

    // Texts of the information boxes, in order.
    std::vector<std::string> informationTexts() const {
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (s.kind == Kind::Information) out.push_back(s.text);
        return out;
    }
    std::vector<std::string> passwordTexts() const {
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (s.kind == Kind::Password) out.push_back(s.text);
        return out;
    }
    std::vector<std::string> questionTexts() const {
        std::vector<std::string> out;
        for (const auto& s : shown)
            if (s.kind == Kind::Question) out.push_back(s.text);
        return out;
    }

    std::deque<bool> answers;                          // scripted answers to questions, in order
    bool defaultAnswer = false;                        // once the script is used up
    std::deque<std::optional<std::string>> files;      // scripted file choices; nullopt = cancel
    std::deque<std::optional<std::string>> passwords;  // scripted passwords; nullopt = cancel
    std::function<void()> whilePasswordAsked;  // runs while the box is open (timers that fire)
    std::vector<Shown> shown;                  // everything shown, in order
    // Runs as an information box or a notice comes up (what the program is doing then).
    std::function<void(const Shown&)> whileInformationShown;
};

}  // namespace quillet
