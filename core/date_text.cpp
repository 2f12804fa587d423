#include "core/date_text.h"

#include <cstdio>

#include "core/errors.h"
#include "core/text.h"

namespace quillet {

namespace {
std::string g_dateSep = "-";
std::string g_altDateSep = "/";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads 1..maxDigits decimal digits at pos; advances pos.
std::optional<int> ReadNumber(std::string_view text, size_t& pos, size_t minDigits,
                              size_t maxDigits) {
    size_t start = pos;
    int value = 0;
    while (pos < text.size() && IsDigit(text[pos]) && pos - start < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos - start < minDigits) return std::nullopt;
    if (pos < text.size() && IsDigit(text[pos])) return std::nullopt;  // too many digits
    return value;
}

std::optional<DateValue> ReadDate(std::string_view text, size_t& pos) {
    const char sep = g_dateSep[0];
    auto y = ReadNumber(text, pos, 4, 4);
    if (!y || pos >= text.size() || text[pos] != sep) return std::nullopt;
    ++pos;
    auto m = ReadNumber(text, pos, 1, 2);
    if (!m || pos >= text.size() || text[pos] != sep) return std::nullopt;
    ++pos;
    auto d = ReadNumber(text, pos, 1, 2);
    if (!d) return std::nullopt;
    return TryEncodeDate(*y, *m, *d);
}

std::optional<DateValue> ReadTime(std::string_view text, size_t& pos) {
    auto h = ReadNumber(text, pos, 1, 2);
    if (!h || pos >= text.size() || text[pos] != ':') return std::nullopt;
    ++pos;
    auto n = ReadNumber(text, pos, 1, 2);
    if (!n) return std::nullopt;
    int s = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        auto sec = ReadNumber(text, pos, 1, 2);
        if (!sec) return std::nullopt;
        s = *sec;
    }
    if (*h > 23 || *n > 59 || s > 59) return std::nullopt;
    return EncodeTime(*h, *n, s);
}

std::string TwoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
}  // namespace

const std::string& DateSep() {
    return g_dateSep;
}
const std::string& AltDateSep() {
    return g_altDateSep;
}

void SetDateSeparators(const std::string& dateSep) {
    g_dateSep = dateSep == "/" ? "/" : "-";
    g_altDateSep = g_dateSep == "-" ? "/" : "-";
}

void ChooseDateSeparators() {
    SetDateSeparators("-");
    if (!BaseStrToDate("2001-01-22")) SetDateSeparators("/");
}

std::optional<DateValue> BaseStrToDate(std::string_view text) {
    const std::string t = Trim(text);
    size_t pos = 0;
    auto date = ReadDate(t, pos);
    if (!date || pos != t.size()) return std::nullopt;
    return date;
}

std::optional<DateValue> BaseStrToTime(std::string_view text) {
    const std::string t = Trim(text);
    size_t pos = 0;
    auto time = ReadTime(t, pos);
    if (!time || pos != t.size()) return std::nullopt;
    return time;
}

std::optional<DateValue> BaseStrToDateTime(std::string_view text) {
    const std::string t = Trim(text);
    size_t pos = 0;
    auto date = ReadDate(t, pos);
    if (!date) return std::nullopt;
    if (pos == t.size()) return date;
    if (t[pos] != ' ') return std::nullopt;
    while (pos < t.size() && t[pos] == ' ') ++pos;
    auto time = ReadTime(t, pos);
    if (!time || pos != t.size()) return std::nullopt;
    return *date + *time;
}

DateValue ParseDateLoose(std::string_view text, DateValue now) {
    if (text.empty()) return DateOf(now) - 365;
    if (auto v = BaseStrToDate(text)) return *v;
    if (auto v = BaseStrToDate(ReplaceChar(text, "/", "-"))) return *v;
    if (auto v = BaseStrToDate(ReplaceChar(text, "-", "/"))) return *v;
    return 0;
}

DateValue ParseDateTimeLoose(std::string_view text, DateValue now) {
    if (text.empty()) return now - 365;
    if (auto v = BaseStrToDateTime(text)) return *v;
    if (auto v = BaseStrToDateTime(ReplaceChar(text, "/", "-"))) return *v;
    if (auto v = BaseStrToDateTime(ReplaceChar(text, "-", "/"))) return *v;
    return 0;
}

std::string FormatDateSep(DateValue date, std::string_view sep) {
    const CivilDate d = DecodeDate(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", d.year);
    return std::string(buf) + std::string(sep) + TwoDigits(d.month) + std::string(sep) +
           TwoDigits(d.day);
}

std::string FormatTimeText(DateValue time) {
    const ClockTime t = DecodeTime(time);
    return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string FormatDateTimeSep(DateValue dateTime, std::string_view sep) {
    return FormatDateSep(dateTime, sep) + " " + FormatTimeText(dateTime);
}

DateValue SafeEncodeDate(unsigned year, unsigned month, unsigned day) {
    const int y = static_cast<int>(year & 0xFFFF), m = static_cast<int>(month & 0xFFFF),
              d = static_cast<int>(day & 0xFFFF);
    for (int back = 0; back < 3; ++back) {
        if (auto v = TryEncodeDate(y, m, d - back)) return *v;
    }
    return EncodeDate(y, m, d - 3);
}

int QuarterOfDate(DateValue date) {
    return (DecodeDate(date).month - 1) / 3 + 1;
}

std::string WeekdayGlyph(DateValue date) {
    static const char* const kGlyphs[] = {"日", "一", "二", "三", "四", "五", "六"};
    return kGlyphs[DayOfWeek(date) - 1];
}

}  // namespace quillet
