#include "core/text.h"

#include "core/errors.h"

namespace quillet {

namespace {
char LowerByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = LowerByte(c);
    return out;
}

bool ContainsText(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::optional<int> TryStrToInt(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    if (pos >= text.size()) return std::nullopt;
    long long value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<int>(value);
}

int StrToInt(std::string_view text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

std::string ReplaceChar(std::string_view text, std::string_view from, std::string_view to) {
    std::string out(text);
    if (from.empty() || to.empty()) return out;
    const char f = LowerByte(from[0]);
    for (char& c : out) {
        if (LowerByte(c) == f) c = to[0];
    }
    return out;
}

bool ReplaceTextCI(std::string& text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return false;
    const std::string needle = LowerAscii(search);
    bool replaced = false;
    for (;;) {
        const size_t p = LowerAscii(text).find(needle);
        if (p == std::string::npos) return replaced;
        text = text.substr(0, p) + std::string(replacement) + text.substr(p + search.size());
        replaced = true;
    }
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) lines.emplace_back(text.substr(start));
    return lines;
}

std::string RemoveMatchingLines(std::string_view text, std::string_view line) {
    const std::string target = LowerAscii(line);
    std::string out;
    for (const std::string& l : SplitLines(text)) {
        if (LowerAscii(l) != target) out += l + "\r\n";
    }
    return out;
}

std::string NormalizeClockText(std::string_view time) {
    const std::string lower = LowerAscii(time);
    if (!ContainsText(time, "午") && !ContainsText(lower, "m")) return std::string(time);
    const bool afternoon = ContainsText(time, "下午") || ContainsText(lower, "pm");
    const bool morning = !afternoon && (ContainsText(time, "上午") || ContainsText(lower, "am"));
    std::string t(time);
    ReplaceTextCI(t, "上午", "");
    ReplaceTextCI(t, "下午", "");
    ReplaceTextCI(t, "AM", "");
    ReplaceTextCI(t, "PM", "");
    t = Trim(t);
    if (!afternoon && !morning) return t;
    const size_t colon = t.find(':');
    const size_t split = colon == std::string::npos ? std::min<size_t>(2, t.size()) : colon;
    int hour = StrToInt(t.substr(0, split));
    if (afternoon && hour >= 1 && hour <= 11) hour += 12;
    if (morning && hour == 12) hour = 0;
    return std::to_string(hour) + t.substr(split);
}

std::string ZeroPadLeft(std::string_view text, int width) {
    if (width > 34) return std::string(text);
    std::string t = Trim(text);
    if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), '0');
    return t;
}

std::string FileNameOfPath(std::string_view path) {
    const size_t p = path.rfind('\\');
    return p == std::string_view::npos ? std::string(path) : std::string(path.substr(p + 1));
}

}  // namespace quillet
