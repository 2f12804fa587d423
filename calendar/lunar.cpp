#include "calendar/lunar.h"

#include <array>
#include <cmath>

#include "core/date_text.h"
#include "core/errors.h"
#include "core/gb18030.h"
#include "core/text.h"

namespace quillet {
namespace {

constexpr std::array<std::string_view, 30> kDayNames = {
    "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
    "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
    "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};

constexpr std::array<std::string_view, 12> kMonthNumerals = {
    "一", "二", "三", "四", "五", "六", "七", "八", "九", "十", "十一", "十二"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string TwoDigits(int v) {
    return ZeroPadLeft(std::to_string(v), 2);
}

// The character at a list position counted from 1, or nothing past the end of the line.
std::optional<std::string_view> CharAt(std::string_view line, size_t pos) {
    size_t i = 0;
    for (size_t p = 1; i < line.size(); ++p) {
        const size_t len = Utf8SequenceLength(static_cast<unsigned char>(line[i]));
        if (p == pos) return line.substr(i, len);
        i += len;
    }
    return std::nullopt;
}

}  // namespace

std::string LunarDateText(const LunarDate& date) {
    // Called for every shown day and every lunar rule: one allocation, no temporaries.
    const int year = date.year >= 0 && date.year <= 9999 ? date.year : 0;
    const int month = date.month >= 0 && date.month <= 99 ? date.month : 0;
    const char digits[6] = {
        static_cast<char>('0' + year / 1000),    static_cast<char>('0' + year / 100 % 10),
        static_cast<char>('0' + year / 10 % 10), static_cast<char>('0' + year % 10),
        static_cast<char>('0' + month / 10),     static_cast<char>('0' + month % 10)};
    const std::string_view name = date.day >= 1 && date.day <= 30 ? kDayNames[date.day - 1] : "";
    std::string text;
    text.reserve(4 + 3 + 2 + 3 + name.size());
    text.append(digits, 4).append("年").append(digits + 4, 2).append("月").append(name);
    return text;
}

std::string LunarDisplayText(const LunarDate& date) {
    std::string text = LunarDateText(date);
    if (date.leap) text.insert(4 + std::string_view("年").size(), "闰");
    return text;
}

std::string LunarDisplayText(const LunarYearList& list, DateValue date) {
    const std::optional<LunarDate> lunar = list.Lookup(date);
    return lunar ? LunarDisplayText(*lunar) : std::string(kNoLunarDate);
}

std::string LeapMark(const LunarYearList& list, DateValue date) {
    const std::optional<LunarDate> lunar = list.Lookup(date);
    return lunar && lunar->leap ? "闰" : "";
}

std::string GregorianToLunar(const LunarYearList& list, DateValue date) {
    const std::optional<LunarDate> lunar = list.Lookup(date);
    return lunar ? LunarDateText(*lunar) : std::string(kNoLunarDate);
}

std::string GregorianToLunar(std::string_view listText, DateValue date) {
    const std::string none(kNoLunarDate);
    if (!std::isfinite(date)) return none;
    const DateValue day = std::floor(date);
    const std::vector<std::string> lines = SplitLines(listText);
    if (lines.empty()) return none;
    // The header's first ten characters.
    std::string header;
    for (size_t pos = 1; pos <= 10; ++pos) {
        const auto c = CharAt(lines[0], pos);
        if (!c) break;
        header += *c;
    }
    const DateValue base = ParseDateLoose(header, 0);
    // A header after the day cannot count to it; such a day has no lunar date.
    if (day < base) return none;
    const double n = std::trunc(day - base) + 1;
    double total = 0;
    for (size_t li = 1; li < lines.size(); ++li) {
        const std::string& line = lines[li];
        if (Trim(line).empty()) break;
        const auto leapChar = CharAt(line, 6);
        const int leap = leapChar && leapChar->size() == 1 ? LeapMonthOfChar((*leapChar)[0]) : -1;
        if (leap < 0)
            throw ConversionError("lunar year list line " + std::to_string(li + 1) +
                                  ": the leap character is not a digit or A, B, C");
        const size_t lastPos = leap == 0 ? 30 : 32;
        for (size_t pos = 8; pos <= lastPos; pos += 2) {
            const auto c = CharAt(line, pos);
            if (!c)
                throw ConversionError("lunar year list line " + std::to_string(li + 1) +
                                      " is shorter than its month positions");
            const int length = *c == "0" ? 29 : 30;
            total += length;
            if (total >= n) {
                const int year = StrToInt(line.substr(0, 4));
                int month = static_cast<int>(pos - 6) / 2;
                if (leap != 0 && month > leap) --month;
                const int dayOfMonth = static_cast<int>(length + n - total);
                return ZeroPadLeft(std::to_string(year), 4) + "年" + TwoDigits(month) + "月" +
                       LunarDayName(dayOfMonth);
            }
        }
    }
    return none;
}

std::string LunarTextToDigits(std::string_view text) {
    // The program's own texts (digits, 年, digits, 月, day name) map GBK byte positions onto
    // fixed UTF-8 offsets; anything else goes through the GBK form.
    const bool usual = text.size() >= 12 && IsDigit(text[0]) && IsDigit(text[1]) &&
                       IsDigit(text[2]) && IsDigit(text[3]) && text.substr(4, 3) == "年" &&
                       IsDigit(text[7]) && IsDigit(text[8]) && text.substr(9, 3) == "月";
    if (usual) {
        const std::string day = LunarDayNameToDigits(text.substr(12, 6));
        if (!day.empty())
            return std::string(text.substr(0, 4)) + std::string(text.substr(7, 2)) + day;
    }
    return GbSlice(text, 0, 4) + GbSlice(text, 6, 2) + LunarDayNameToDigits(GbSlice(text, 10, 4));
}

std::string LunarDayNameToDigits(std::string_view dayName) {
    const std::string name = Trim(dayName);
    for (size_t i = 0; i < kDayNames.size(); ++i)
        if (kDayNames[i] == name) return TwoDigits(static_cast<int>(i) + 1);
    return "";
}

std::string LunarDayName(int day) {
    if (day < 1 || day > 30) return "";
    return std::string(kDayNames[day - 1]);
}

std::string LunarDayName(std::string_view number) {
    return LunarDayName(StrToInt(number));
}

std::string LunarMonthNumeral(std::string_view month) {
    std::string text = Trim(month);
    if (!text.empty() && text[0] == '0') text.erase(0, 1);
    const int m = StrToInt(text);
    if (m < 1 || m > 12) return "";
    return std::string(kMonthNumerals[m - 1]);
}

std::string LunarSearchText(int year, int month, int day) {
    return ZeroPadLeft(std::to_string(year), 4) + "年" + TwoDigits(month) + "月" +
           LunarDayName(day);
}

std::optional<DateValue> FindLunarDate(const LunarYearList& list, int year, int month, int day,
                                       DateValue start) {
    if (!std::isfinite(start)) return std::nullopt;
    const std::string target = LunarSearchText(year, month, day);
    const DateValue from = std::floor(start);
    struct Pass {
        int offset;
        int count;
    };
    for (const Pass pass : {Pass{0, 31}, Pass{-40, 81}, Pass{-80, 161}}) {
        for (int i = 0; i < pass.count; ++i) {
            const DateValue candidate = from + pass.offset + i;
            if (GregorianToLunar(list, candidate) == target) return candidate;
        }
    }
    return std::nullopt;
}

std::string LunarDateNotFoundMessage(int year, int month, int day) {
    return "找不到这个农历的日期!\n" + LunarSearchText(year, month, day);
}

}  // namespace quillet
