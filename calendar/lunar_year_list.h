// LunarYearList: the list of lunar years (month lengths and leap month of each year, counted on
// from one known New Year's day) that drives every lunar conversion. The list is kept as its
// text lines and, parsed once, as a table of month ends with an index by day, so that a
// conversion costs a step or two whatever the length of the list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_value.h"

namespace quillet {

// A lunar date in calendar numbering: a leap month carries the number of the month it repeats.
struct LunarDate {
    int year = 0;
    int month = 0;  // 1..12
    int day = 0;    // 1..30
    bool leap = false;
    friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// Why a list text cannot be used: the line (counted from 1; 0 for the whole text) and a reason.
// The month after which a year line's leap month comes, from its leap character: "0" none,
// "1".."9", and "A", "B", "C" (either case) for 10, 11 and 12, which one digit cannot spell
// (lunar 1984 has a leap tenth month, 2033 a leap eleventh); -1 for any other character.
constexpr int LeapMonthOfChar(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'C') return c - 'A' + 10;
    if (c >= 'a' && c <= 'c') return c - 'a' + 10;
    return -1;
}

struct LunarListProblem {
    int line = 0;
    std::string reason;
};

class LunarYearList {
  public:
    // The 22 lines built into the program (lunar years 2010 to 2030).
    static const std::vector<std::string>& BuiltInLines();
    // The built-in list, parsed once.
    static const LunarYearList& BuiltIn();
    // The list shipped in the program folder as vqdown/RL.txt (lunar 1901 to 2099), compiled in
    // too so that a malformed replacement of that file still leaves the whole range; parsed once.
    static const LunarYearList& Shipped();

    // Parses and checks list lines: a header whose first ten characters are a date, then at least
    // one year line up to the first blank line, each with a four-digit year, a leap character
    // (LeapMonthOfChar) and every month position present. Lines after the first blank line are not
    // used and not checked.
    struct ParseResult;
    static ParseResult Parse(std::vector<std::string> lines);

    LunarYearList() : LunarYearList(BuiltIn()) {}

    // The lines as given, and joined with line feeds (the form the text-based conversion takes).
    const std::vector<std::string>& lines() const { return lines_; }
    std::string text() const;

    // The lunar date of the day (a time of day is ignored), or nothing before the header's day
    // or after the last listed month.
    std::optional<LunarDate> Lookup(DateValue date) const;

    // The first and last day the list converts.
    DateValue firstDay() const { return static_cast<DateValue>(base_); }
    DateValue lastDay() const;
    size_t monthCount() const { return months_.size(); }

  private:
    struct PrivateTag {};
    explicit LunarYearList(PrivateTag) {}

    struct Month {
        int32_t end;  // day ordinal (base day = 1) of the month's last day
        int16_t year;
        int8_t month;
        int8_t length;
        bool leap;
    };

    std::vector<std::string> lines_;
    int64_t base_ = 0;  // day serial of ordinal 1
    std::vector<Month> months_;
    // monthAt_[k]: the month holding ordinal day k * kShortestMonth + 1, so that a conversion
    // is one step into the table and at most one more.
    static constexpr int32_t kShortestMonth = 29;
    std::vector<uint32_t> monthAt_;
};

struct LunarYearList::ParseResult {
    std::optional<LunarYearList> list;
    std::optional<LunarListProblem> problem;  // set exactly when list is not
};

// The outcome of loading a replacement file: the list to use (the file's when it was read and is
// sound; the built-in one when there is no file; the shipped one when the file could not be
// used) and, when the file was there but could not be used, why.
struct LunarListLoad {
    LunarYearList list;
    bool fromFile = false;
    std::optional<LunarListProblem> problem;
    std::string file;  // the file as named to the user, for the message
    // Why the file was not used: "" when nothing is wrong.
    std::string message() const;
    // The text to show once at start: message(), or, when the file is in force but does not
    // reach today (it ends before today or starts after it), that today has no lunar date,
    // naming the file and its last (or first) day; "" when all is well.
    std::string noticeAt(DateValue today) const;
};

// The replacement file of the program folder: vqdown/RL.txt.
std::filesystem::path LunarYearListFile(const std::filesystem::path& programFolder);

// Reads a replacement list (GB18030 text, CR LF, LF or CR line ends). A missing file gives the
// built-in list without a problem; an unreadable, undecodable or malformed one gives the shipped
// list and the problem.
LunarListLoad LoadLunarYearList(const std::filesystem::path& file);

// The same from bytes already read; name is used in the message only.
LunarListLoad LunarYearListFromBytes(std::string_view bytes, std::string name);

}  // namespace quillet
