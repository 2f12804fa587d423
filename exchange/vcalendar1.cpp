// vCalendar 1.0 files read as iCalendar text.
#include "exchange/vcalendar1.h"

#include <cctype>
#include <cmath>
#include <optional>
#include <sstream>
#include <vector>

#include "core/date_value.h"
#include "core/gb18030.h"
#include "data/utf8.h"

namespace quillet::exchange {
namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The content lines, unfolded; a quoted-printable value's soft line breaks ("=" at the end)
// joined as well.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string_view::npos) nl = text.size();
        std::string line(text.substr(at, nl - at));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = nl + 1;
        const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (folded && !out.empty()) {
            out.back() += line.substr(1);
            continue;
        }
        if (!out.empty() && !out.back().empty() && out.back().back() == '=' &&
            Upper(out.back()).find("QUOTED-PRINTABLE") != std::string::npos &&
            out.back().find(':') != std::string::npos) {
            out.back().pop_back();
            out.back() += line;
            continue;
        }
        out.push_back(std::move(line));
    }
    return out;
}

std::optional<std::string> DecodeQuotedPrintable(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '=') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
            return std::nullopt;
        out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return out;
}

std::string EscapeText(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
        if (c == '\n' || c == '\r')
            out += "\\n";
        else if (c == '\\' || c == ',' || c == ';')
            (out += '\\') += c;
        else
            out += c;
    }
    return out;
}

const char* const kDays[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
bool IsDay(const std::string& w) {
    for (const char* d : kDays)
        if (w == d) return true;
    return false;
}

// A version 1.0 rule as an RFC 5545 one; nothing when its form is not one we know.
std::optional<std::string> Rule(std::string_view value) {
    std::istringstream words{std::string(value)};
    std::string head;
    if (!(words >> head)) return std::nullopt;
    head = Upper(head);
    std::string freq;
    size_t digits = 0;
    if (head.rfind("MD", 0) == 0)
        freq = "MONTHLY", digits = 2;
    else if (head.rfind("MP", 0) == 0)
        freq = "MONTHLY", digits = 2;
    else if (head.rfind("YM", 0) == 0)
        freq = "YEARLY", digits = 2;
    else if (head.rfind("YD", 0) == 0)
        freq = "YEARLY", digits = 2;
    else if (head[0] == 'D')
        freq = "DAILY", digits = 1;
    else if (head[0] == 'W')
        freq = "WEEKLY", digits = 1;
    else
        return std::nullopt;
    const std::string number = head.substr(digits);
    if (number.empty() || number.size() > 3 ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::string rule = "FREQ=" + freq;
    if (std::stoi(number) != 1) rule += ";INTERVAL=" + number;
    std::vector<std::string> days, monthDays, months, yearDays;
    std::string end = ";COUNT=2";  // the form's default duration
    std::string word;
    int position = 0;
    while (words >> word) {
        word = Upper(word);
        if (word[0] == '#') {
            const std::string n = word.substr(1);
            if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            end = n == "0" ? "" : ";COUNT=" + n;
        } else if (word.size() >= 8 && std::isdigit(static_cast<unsigned char>(word[0])) &&
                   word.find('T') != std::string::npos) {
            end = ";UNTIL=" + word;
        } else if (IsDay(word)) {
            if (head[0] == 'M' && head[1] == 'P') {
                if (position == 0) return std::nullopt;
                days.push_back(std::to_string(position) + word);
            } else if (freq == "WEEKLY") {
                days.push_back(word);
            } else {
                return std::nullopt;
            }
        } else if (word.find_first_not_of("0123456789+-") == std::string::npos) {
            // A number: a position (MP: 1+ 2-), a day of month (MD), a month (YM), a day of
            // the year (YD), with + or - for counted from the end.
            const bool fromEnd = word.back() == '-';
            std::string n = word;
            if (n.back() == '+' || n.back() == '-') n.pop_back();
            if (n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            const std::string v = (fromEnd ? "-" : "") + n;
            if (head.rfind("MP", 0) == 0)
                position = std::stoi(v);
            else if (head.rfind("MD", 0) == 0)
                monthDays.push_back(v);
            else if (head.rfind("YM", 0) == 0)
                months.push_back(v);
            else if (head.rfind("YD", 0) == 0)
                yearDays.push_back(v);
            else
                return std::nullopt;
        } else if (word == "LD" && head.rfind("MD", 0) == 0) {
            monthDays.push_back("-1");
        } else {
            return std::nullopt;
        }
    }
    auto list = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& x : v) s += (s.empty() ? "" : ",") + x;
        return s;
    };
    if (!days.empty()) rule += ";BYDAY=" + list(days);
    if (!monthDays.empty()) rule += ";BYMONTHDAY=" + list(monthDays);
    if (!months.empty()) rule += ";BYMONTH=" + list(months);
    if (!yearDays.empty()) rule += ";BYYEARDAY=" + list(yearDays);
    return rule + end;
}

// A date-time value (YYYYMMDDThhmmss, perhaps with Z) as a day count with its time.
std::optional<double> Moment(std::string_view v) {
    v = Trim(v);
    if (v.size() < 15 || v[8] != 'T') return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        if (!std::isdigit(static_cast<unsigned char>(v[i]))) return std::nullopt;
    auto n = [&](size_t at, size_t len) { return std::stoi(std::string(v.substr(at, len))); };
    const auto day = TryEncodeDate(n(0, 4), n(4, 2), n(6, 2));
    if (!day || n(9, 2) > 23 || n(11, 2) > 59 || n(13, 2) > 59) return std::nullopt;
    return *day + EncodeTime(n(9, 2), n(11, 2), n(13, 2));
}

}  // namespace

bool IsVCalendar1(std::string_view text) {
    for (const std::string& line : Lines(text.substr(0, 4096)))
        if (Upper(Trim(line)) == "VERSION:1.0") return true;
    return false;
}

std::string VCalendar1AsICalendar(std::string_view text, std::string& error) {
    std::string out;
    std::string dtstart;  // of the event being read
    std::string alarm;    // its DALARM or AALARM run time
    for (const std::string& raw : Lines(text)) {
        std::string_view line = raw;
        if (Trim(line).empty()) continue;
        // name;params:value, with no colon inside a parameter in this version.
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;  // not a property: left out
        std::string_view head = line.substr(0, colon);
        std::string value(line.substr(colon + 1));
        std::vector<std::string> params;
        size_t semi = head.find(';');
        const std::string name = Upper(head.substr(0, semi));
        bool quoted = false;
        std::string charset = "UTF-8";
        std::vector<std::string> kept;
        while (semi != std::string_view::npos) {
            const size_t next = head.find(';', semi + 1);
            const std::string p(head.substr(semi + 1, next == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : next - semi - 1));
            const std::string up = Upper(p);
            if (up == "ENCODING=QUOTED-PRINTABLE" || up == "QUOTED-PRINTABLE")
                quoted = true;
            else if (up.rfind("CHARSET=", 0) == 0)
                charset = up.substr(8);
            else if (up.rfind("ENCODING=", 0) == 0 || up == "BASE64" || up == "8BIT" ||
                     up == "7BIT")
                ;  // the other encodings: 8bit as it stands; base64 values are not text
            else if (p.find('=') != std::string::npos)
                kept.push_back(p);
            semi = next;
        }
        if (quoted) {
            const auto decoded = DecodeQuotedPrintable(value);
            if (!decoded) {
                error = "vCalendar 1.0 文件里的 " + name + " 不是正确的 quoted-printable 编码";
                return {};
            }
            value = *decoded;
        }
        if (charset != "UTF-8" && charset != "US-ASCII") {
            if (charset == "GB2312" || charset == "GBK" || charset == "GB18030" ||
                charset == "CP936") {
                const auto utf8 = DecodeGb18030(value);
                if (!utf8) {
                    error = "vCalendar 1.0 文件里的 " + name + " 不是 " + charset + " 文字";
                    return {};
                }
                value = *utf8;
            } else {
                error = "vCalendar 1.0 文件里的文字编码 " + charset + " 无法读取";
                return {};
            }
        }
        if (!IsValidUtf8(value)) {
            error = "vCalendar 1.0 文件里的 " + name + " 不是 UTF-8 文字";
            return {};
        }
        std::string params_;
        for (const std::string& p : kept) params_ += ";" + p;

        if (name == "BEGIN" || name == "END") {
            const std::string what = Upper(Trim(value));
            if (name == "END" && what == "VEVENT" && !alarm.empty()) {
                const auto at = Moment(alarm), start = Moment(dtstart);
                if (at && start && *at <= *start) {
                    const long lead = std::lround((*start - *at) * 86400);
                    out += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:提醒\r\nTRIGGER:-PT" +
                           std::to_string(lead) + "S\r\nEND:VALARM\r\n";
                } else {
                    out +=
                        std::string(kUnread) + ":提醒时间 " + EscapeText(alarm) + " 无法读取\r\n";
                }
            }
            if (name == "BEGIN" && what == "VEVENT") dtstart.clear(), alarm.clear();
            out += name + ":" + what + "\r\n";
            continue;
        }
        if (name == "VERSION") {
            out += "VERSION:2.0\r\n";
            continue;
        }
        if (name == "TZ" || name == "DAYLIGHT" || name == "GEO") continue;  // offsets of the file
        if (name == "DTSTART") dtstart = value;
        if (name == "DALARM" || name == "AALARM") {
            if (alarm.empty()) alarm = value.substr(0, value.find(';'));
            continue;
        }
        if (name == "RRULE") {
            const auto rule = Rule(value);
            if (rule)
                out += "RRULE:" + *rule + "\r\n";
            else
                out += std::string(kUnread) + ":重复规则 " + EscapeText(value) + " 无法读取\r\n";
            continue;
        }
        if (name == "EXRULE") {
            out += std::string(kUnread) + ":有例外规则（EXRULE）\r\n";
            continue;
        }
        if (name == "SUMMARY" || name == "DESCRIPTION" || name == "LOCATION" ||
            name == "CATEGORIES" || name == "COMMENT") {
            out += name + params_ + ":" + EscapeText(value) + "\r\n";
            continue;
        }
        out += name + params_ + ":" + value + "\r\n";
    }
    return out;
}

}  // namespace quillet::exchange
