#include "data/ini_file.h"

#include <cerrno>
#include <system_error>

#include "core/gb18030.h"
#include "core/text.h"
#include "data/utf8.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && LowerAscii(a) == LowerAscii(b);
}

// The section name of a header line "[name]", or nothing.
std::optional<std::string> SectionOf(std::string_view line) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    const size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return Trim(std::string_view(t).substr(1, close - 1));
}

// The key and value of a line "key=value", or nothing (blank, comment, garbage).
bool KeyValueOf(std::string_view line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(std::string_view(t).substr(0, eq));
    if (key.empty()) return false;
    value = Trim(std::string_view(t).substr(eq + 1));
    return true;
}

}  // namespace

FileResult IniFile::load() {
    lines_.clear();
    std::error_code ec;
    if (!fs::exists(file_, ec)) return {};
    std::string bytes;
    if (FileResult r = ReadWholeFile(file_, bytes); !r) return r;
    parse(bytes);
    return {};
}

void IniFile::parse(std::string_view bytes) {
    lines_.clear();
    // Editors may have saved the file in a Unicode form; those read as their text.
    std::string unicode;
    bool isUnicode = true;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        unicode = SanitizeUtf8(bytes.substr(3));
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
        unicode = Utf16ToUtf8(bytes.substr(2), false);
    } else if (bytes.substr(0, 2) == "\xFE\xFF") {
        unicode = Utf16ToUtf8(bytes.substr(2), true);
    } else if (IsValidUtf8(bytes)) {
        // Pure ASCII, or UTF-8 without a mark: GBK text with Chinese in it is never valid
        // UTF-8, so nothing of ours is taken for it.
        unicode.assign(bytes);
    } else {
        isUnicode = false;
    }
    if (isUnicode) {
        for (std::string& line : SplitLines(unicode)) lines_.push_back(Line::Text(std::move(line)));
        return;
    }
    // GB18030 never has CR or LF inside a character, so the bytes split like text.
    for (const std::string& line : SplitLines(bytes)) {
        if (auto text = DecodeGb18030(line)) {
            lines_.push_back(Line::Text(std::move(*text)));
        } else {
            // Not text in any encoding we know: kept byte for byte, never matched.
            Line raw = Line::Text(DecodeGb18030Lossy(line));
            raw.raw = std::string(line);
            raw.isRaw = true;
            lines_.push_back(std::move(raw));
        }
    }
}

std::string IniFile::bytes() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.isRaw ? line.raw : EncodeGb18030(line.text);
        out += "\r\n";
    }
    return out;
}

FileResult IniFile::save() const {
    if (FileResult r = WriteFileAtomically(file_, bytes()); !r)
        return FileResult::Fail("无法保存设置文件 " + file_.string() + "：" + r.message);
    return {};
}

std::optional<size_t> IniFile::findSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].isRaw) continue;
        if (auto name = SectionOf(lines_[i].text); name && SameName(*name, section)) return i;
    }
    return std::nullopt;
}

size_t IniFile::sectionEnd(size_t header) const {
    for (size_t i = header + 1; i < lines_.size(); ++i)
        if (!lines_[i].isRaw && SectionOf(lines_[i].text)) return i;
    return lines_.size();
}

std::optional<size_t> IniFile::findKey(std::string_view section, std::string_view key) const {
    // Like the platform's profile functions, only the first section of a name is searched.
    const auto header = findSection(section);
    if (!header) return std::nullopt;
    const size_t end = sectionEnd(*header);
    std::string k, v;
    for (size_t i = *header + 1; i < end; ++i) {
        if (lines_[i].isRaw) continue;
        if (KeyValueOf(lines_[i].text, k, v) && SameName(k, key)) return i;
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::read(std::string_view section, std::string_view key) const {
    const auto line = findKey(section, key);
    if (!line) return std::nullopt;
    std::string k, v;
    KeyValueOf(lines_[*line].text, k, v);
    return v;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto v = read(section, key);
    return v ? std::move(*v) : std::string(fallback);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    const auto v = read(section, key);
    if (!v) return fallback;
    return TryStrToInt(*v).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::write(std::string_view section, std::string_view key, std::string_view value) {
    std::string clean;
    for (char c : value)
        if (c != '\r' && c != '\n') clean += c;
    std::string line = std::string(key) + "=" + clean;
    if (const auto at = findKey(section, key)) {
        lines_[*at] = Line::Text(std::move(line));
        return;
    }
    const auto header = findSection(section);
    if (!header) {
        lines_.push_back(Line::Text("[" + std::string(section) + "]"));
        lines_.push_back(Line::Text(std::move(line)));
        return;
    }
    // After the section's last non-blank line, so that a blank line before the next section
    // stays where it is.
    size_t at = sectionEnd(*header);
    while (at > *header + 1 && !lines_[at - 1].isRaw && Trim(lines_[at - 1].text).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line::Text(std::move(line)));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    write(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    write(section, key, value ? "1" : "0");
}

}  // namespace quillet
