#include "commands/alert_texts.h"

#include "core/date_text.h"
#include "core/text.h"

namespace quillet {

Rgb TintOfText(std::string_view text) {
    Rgb tint{255, 255, 255};
    if (ContainsText(text, "【普通】")) tint = {209, 255, 131};
    if (ContainsText(text, "【较急】")) tint = {255, 255, 160};
    if (ContainsText(text, "【紧急】")) tint = {255, 160, 160};
    return tint;
}

namespace {

// An address made only of printable ASCII without blanks, behind http:// or https://, with a
// host part. Anything looser could hand the opener a file path or another scheme.
bool IsWebAddress(const std::string& text) {
    const std::string lower = LowerAscii(text);
    size_t rest = 0;
    if (StartsWith(lower, "http://")) {
        rest = 7;
    } else if (StartsWith(lower, "https://")) {
        rest = 8;
    } else {
        return false;
    }
    if (text.size() <= rest || text[rest] == '/') return false;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= ' ' || u >= 0x7f) return false;
    }
    return true;
}

}  // namespace

FirstLineAction FirstLineActionOf(std::string_view text) {
    const auto lines = SplitLines(text);
    if (lines.empty()) return {};
    const std::string& first = lines.front();
    if (ContainsText(first, "更新Quillet")) return {FirstLineAction::UpdateCheck, {}};
    const std::string address = Trim(first);
    if (IsWebAddress(address)) return {FirstLineAction::OpenAddress, address};
    return {};
}

std::string ClockLineText(DateValue now) {
    return "现在时间: " + FormatDateTimeSep(now, DateSep()) + "  星期" + WeekdayGlyph(now);
}

}  // namespace quillet
