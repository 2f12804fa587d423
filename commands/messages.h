// The editor's message boxes and fixed texts.
#pragma once

#include <string>
#include <string_view>

#include "platform/dialogs.h"

namespace quillet::editor {

// Information boxes carry the program's name, as the platform's plain message box does.
inline constexpr const char* kMessageTitle = "Quillet";

inline constexpr std::string_view kApostropheRefused = "请输入全角引号!";
inline constexpr std::string_view kSoundTooLong = "声音地址太长(最多300字节),没有填入。";
// The line breaks are LF then CR, as the question has always been written.
inline constexpr std::string_view kModifyCurrentQuestion =
    "是否修改当前提醒项的内容?\n\r当前项是:\n\r\n\r";

inline void Inform(Dialogs& dialogs, const std::string& text) {
    dialogs.information(text, kMessageTitle);
}

// A question titled "提示" with Yes and No.
inline bool Ask(Dialogs& dialogs, const std::string& text) {
    return dialogs.question(text);
}

}  // namespace quillet::editor
