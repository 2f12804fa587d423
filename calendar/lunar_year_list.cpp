#include "calendar/lunar_year_list.h"

#include <algorithm>
#include <cmath>

#include "calendar/lunar.h"
#include "core/date_text.h"
#include "core/gb18030.h"
#include "core/regular_file.h"
#include "core/text.h"

namespace quillet {
namespace {

// Byte offsets of the characters of a UTF-8 line; list positions count characters.
// The byte offset of each character of a line, into offsets (kept from line to line).
void CharOffsets(std::string_view line, std::vector<size_t>& offsets) {
    offsets.clear();
    for (size_t i = 0; i < line.size();
         i += Utf8SequenceLength(static_cast<unsigned char>(line[i])))
        offsets.push_back(i);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The day of the header's first ten characters, read as ParseDateLoose reads it but without its
// fallbacks: a header that is not a date must not silently count from 1899-12-30 or a year ago.
std::optional<DateValue> HeaderDate(std::string_view header) {
    std::vector<size_t> offsets;
    CharOffsets(header, offsets);
    const std::string first(header.substr(0, offsets.size() > 10 ? offsets[10] : header.size()));
    if (auto v = BaseStrToDate(first)) return v;
    if (auto v = BaseStrToDate(ReplaceChar(first, "/", "-"))) return v;
    if (auto v = BaseStrToDate(ReplaceChar(first, "-", "/"))) return v;
    return std::nullopt;
}

}  // namespace

const std::vector<std::string>& LunarYearList::BuiltInLines() {
    static const std::vector<std::string> lines = {
        "2010-02-14:2010-01-01",
        "2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x",
        "2011[0]1,0,1,1,0,1,0,0,1,0,1,0,x",
        "2012[4]1,0,1,1,0,1,0,1,0,1,0,1,0",
        "2013[0]1,0,1,0,1,1,0,1,0,1,0,1,x",
        "2014[9]0,1,0,1,0,6,0,1,1,0,1,0,1",
        "2015[0]0,1,0,0,1,0,1,1,1,0,1,0,x",
        "2016[0]1,0,1,0,0,1,0,1,1,0,1,1,x",
        "2017[6]0,1,0,1,0,0,1,0,1,0,1,1,1",
        "2018[0]0,1,0,1,0,0,1,0,1,0,1,1,x",
        "2019[0]1,0,1,0,1,0,0,1,0,0,1,1,x",
        "2020[4]0,1,1,1,0,1,0,0,1,0,1,0,1",
        "2021[0]0,1,1,0,1,0,1,0,1,0,1,0,x",
        "2022[0]1,0,1,0,1,1,0,1,0,1,0,1,x",
        "2023[2]0,1,0,0,1,1,0,1,1,0,1,0,1",
        "2024[0]0,1,0,0,1,0,1,1,0,1,1,0,x",
        "2025[6]1,0,1,0,0,1,0,1,0,1,1,1,0",
        "2026[0]1,0,1,0,0,1,0,0,1,1,1,0,x",
        "2027[0]1,1,0,1,0,0,1,0,0,1,1,0,x",
        "2028[5]1,1,1,0,1,0,0,1,0,0,1,1,0",
        "2029[0]1,2,0,1,0,1,0,1,0,0,1,1,x",
        "2030[0]0,1,0,1,1,0,1,0,1,0,1,0,x",
    };
    return lines;
}

const LunarYearList& LunarYearList::BuiltIn() {
    static const LunarYearList list = *Parse(BuiltInLines()).list;
    return list;
}

extern const std::string_view kShippedLunarListText;

const LunarYearList& LunarYearList::Shipped() {
    static const LunarYearList list = *Parse(SplitLines(kShippedLunarListText)).list;
    return list;
}

LunarYearList::ParseResult LunarYearList::Parse(std::vector<std::string> lines) {
    auto fail = [](int line, std::string reason) {
        ParseResult r;
        r.problem = LunarListProblem{line, std::move(reason)};
        return r;
    };
    if (lines.empty() || Trim(lines[0]).empty()) return fail(1, "文件是空的");
    const std::optional<DateValue> header = HeaderDate(lines[0]);
    if (!header) return fail(1, "第一行的前十个字符不是日期");

    LunarYearList list(PrivateTag{});
    list.base_ = static_cast<int64_t>(std::floor(*header));
    // A lunar year begins in January or February of the Gregorian year of the same number.
    const int headerYear = DecodeDate(*header).year;
    list.months_.reserve(lines.size() * 13);
    int32_t total = 0;
    size_t i = 1;
    std::vector<size_t> at;
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (Trim(line).empty()) break;
        const int lineNo = static_cast<int>(i) + 1;
        // Four-digit years cannot fill more lines than this; the bound keeps the day count small.
        if (i > 10000) return fail(lineNo, "年份行太多");
        CharOffsets(line, at);
        // The character at a position counted from 1, as text.
        auto ch = [&](size_t pos) -> std::string_view {
            const size_t from = at[pos - 1];
            const size_t to = pos < at.size() ? at[pos] : line.size();
            return std::string_view(line).substr(from, to - from);
        };
        auto isDigitAt = [&](size_t pos) { return ch(pos).size() == 1 && IsDigit(ch(pos)[0]); };
        if (at.size() < 6) return fail(lineNo, "行太短");
        for (size_t p = 1; p <= 4; ++p)
            if (!isDigitAt(p)) return fail(lineNo, "年份不是四位数字");
        const int year = std::stoi(line.substr(0, 4));
        // Each line counts on from the end of the one before: a repeated, missing or swapped
        // line shifts every later day, and a wrong label names the wrong year.
        if (list.months_.empty()) {
            if (year != headerYear)
                return fail(lineNo, "第一个年份 " + line.substr(0, 4) + " 与第一行的日期 " +
                                        FormatDateSep(*header, "-") + " 不在同一年");
        } else if (year != list.months_.back().year + 1) {
            return fail(lineNo, "年份 " + line.substr(0, 4) + " 不是上一行 " +
                                    std::to_string(list.months_.back().year) + " 的下一年");
        }
        // The leap field is one character in brackets: "[13]" or "[1" is no leap month.
        const int leap = ch(6).size() == 1 ? LeapMonthOfChar(ch(6)[0]) : -1;
        if (ch(5) != "[" || at.size() < 7 || ch(7) != "]" || leap < 0)
            return fail(lineNo, "闰月栏不是 [0] 到 [9] 或 [A]、[B]、[C]");
        const size_t lastPos = leap == 0 ? 30 : 32;
        if (at.size() < lastPos) return fail(lineNo, "行太短，缺少月份");
        // Twelve or thirteen months and the "x" of a year without a leap month: anything
        // further is not a list line (trailing blanks aside).
        size_t chars = at.size();
        while (chars > lastPos && (line[at[chars - 1]] == ' ' || line[at[chars - 1]] == '\t'))
            --chars;
        if (chars > 32) return fail(lineNo, "行太长，月份多于十三个");
        for (size_t pos = 8; pos <= lastPos; pos += 2) {
            const int length = ch(pos) == "0" ? 29 : 30;
            int listMonth = static_cast<int>(pos - 6) / 2;
            const bool isLeap = leap != 0 && listMonth == leap + 1;
            if (leap != 0 && listMonth > leap) --listMonth;
            total += length;
            list.months_.push_back(Month{total, static_cast<int16_t>(year),
                                         static_cast<int8_t>(listMonth),
                                         static_cast<int8_t>(length), isLeap});
        }
    }
    if (list.months_.empty()) return fail(2, "没有农历年份的行");
    // A month has at least 29 days, so every 29-day stretch of ordinals starts in a month that
    // is at most one before the month of any of its days.
    const int32_t last = list.months_.back().end;
    list.monthAt_.reserve(static_cast<size_t>(last / kShortestMonth + 1));
    uint32_t m = 0;
    for (int32_t ordinal = 1; ordinal <= last; ordinal += kShortestMonth) {
        while (list.months_[m].end < ordinal) ++m;
        list.monthAt_.push_back(m);
    }
    list.lines_ = std::move(lines);
    ParseResult r;
    r.list = std::move(list);
    return r;
}

std::string LunarYearList::text() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += '\n';
        out += lines_[i];
    }
    return out;
}

DateValue LunarYearList::lastDay() const {
    return static_cast<DateValue>(base_ + (months_.empty() ? 0 : months_.back().end) - 1);
}

std::optional<LunarDate> LunarYearList::Lookup(DateValue date) const {
    if (!std::isfinite(date) || date < -1e9 || date > 1e9) return std::nullopt;
    const int64_t day = static_cast<int64_t>(std::floor(date));
    if (day < base_) return std::nullopt;
    const int64_t n = day - base_ + 1;
    if (months_.empty() || n > months_.back().end) return std::nullopt;
    size_t i = monthAt_[static_cast<size_t>((n - 1) / kShortestMonth)];
    while (months_[i].end < n) ++i;
    const Month& m = months_[i];
    return LunarDate{m.year, m.month, static_cast<int>(m.length + n - m.end), m.leap};
}

std::string LunarListLoad::message() const {
    if (!problem) return "";
    std::string where = problem->line > 0 ? "第" + std::to_string(problem->line) + "行" : "";
    return "农历年表文件 " + file + " " + where + "有误（" + problem->reason +
           "），已改用随程序提供的农历年表。";
}

std::string LunarListLoad::noticeAt(DateValue today) const {
    if (problem) return message();
    if (!fromFile || !std::isfinite(today)) return "";
    const DateValue day = std::floor(today);
    const std::string todayText = FormatDateSep(day, "-");
    if (day > list.lastDay()) {
        const std::optional<LunarDate> last = list.Lookup(list.lastDay());
        return "农历年表文件 " + file + " 只排到 " + FormatDateSep(list.lastDay(), "-") +
               (last ? "（农历" + LunarDateText(*last) + "）" : std::string()) + "，今天（" +
               todayText + "）已在表外：今天起没有农历日期、农历节日和农历的循环提醒。";
    }
    if (day < list.firstDay())
        return "农历年表文件 " + file + " 从 " + FormatDateSep(list.firstDay(), "-") +
               " 才开始，今天（" + todayText +
               "）不在表内：没有农历日期、农历节日和农历的循环提醒。";
    return "";
}

std::filesystem::path LunarYearListFile(const std::filesystem::path& programFolder) {
    return programFolder / "vqdown" / "RL.txt";
}

LunarListLoad LunarYearListFromBytes(std::string_view bytes, std::string name) {
    // The shipped list is taken (and made) only when the file cannot be used.
    auto fail = [&name](int line, std::string reason) {
        return LunarListLoad{LunarYearList::Shipped(), false,
                             LunarListProblem{line, std::move(reason)}, std::move(name)};
    };
    if (bytes.empty()) return fail(0, "文件是空的");
    const std::optional<std::string> text = DecodeGb18030(bytes);
    if (!text) {
        // Name the first line that does not decode, so the user knows where to look.
        int lineNo = 1;
        size_t start = 0;
        for (size_t i = 0; i <= bytes.size(); ++i) {
            if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') {
                if (!DecodeGb18030(bytes.substr(start, i - start))) break;
                if (i < bytes.size() && bytes[i] == '\r' && i + 1 < bytes.size() &&
                    bytes[i + 1] == '\n')
                    ++i;
                start = i + 1;
                ++lineNo;
            }
        }
        return fail(lineNo, "含有无法识别的字符");
    }
    LunarYearList::ParseResult parsed = LunarYearList::Parse(SplitLines(*text));
    if (!parsed.list) return fail(parsed.problem->line, std::move(parsed.problem->reason));
    return LunarListLoad{std::move(*parsed.list), true, std::nullopt, std::move(name)};
}

LunarListLoad LoadLunarYearList(const std::filesystem::path& file) {
    const std::string name = file.generic_string();
    std::string bytes;
    const FileRead read = ReadRegularFile(file, bytes);
    if (read.status == FileReadStatus::Missing)
        return LunarListLoad{LunarYearList::BuiltIn(), false, std::nullopt, name};
    if (!read) {
        const std::string why = read.status == FileReadStatus::NotRegular
                                    ? read.reason()
                                    : "无法读取：" + read.reason();
        return LunarListLoad{LunarYearList::Shipped(), false, LunarListProblem{0, why}, name};
    }
    return LunarYearListFromBytes(bytes, name);
}

}  // namespace quillet
