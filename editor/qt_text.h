// UTF-8 std::string (the Qt-free layers' text) to QString and back.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quillet::editor {

inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string T(const QString& text) {
    return text.toStdString();
}

}  // namespace quillet::editor
