// Loading and checking the replacement lunar year list: line ends, encoding, and malformed
// files, which must leave the built-in list in force and say where the fault is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>

#include "calendar/lunar.h"
#include "core/helpers.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

const char* const k2010 = "2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x";
const char* const k2011 = "2011[0]1,0,1,1,0,1,0,0,1,0,1,0,x";

class ListFile : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        dir_ = fs::temp_directory_path() /
               ("quillet-rl-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        fs::create_directories(dir_ / "vqdown");
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path Write(const std::string& bytes) {
        const fs::path file = LunarYearListFile(dir_);
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    fs::path dir_;
};

TEST_F(ListFile, MissingFileMeansBuiltInListSilently) {
    const LunarListLoad load = LoadLunarYearList(LunarYearListFile(dir_));
    EXPECT_FALSE(load.fromFile);
    EXPECT_FALSE(load.problem);
    EXPECT_EQ(load.message(), "");
    EXPECT_EQ(load.list.lines(), LunarYearList::BuiltInLines());
}

TEST_F(ListFile, AnyLineEndAndGb18030TextReplaceTheBuiltInList) {
    const std::string header = EncodeGb18030("2010-02-14:2010年正月初一");
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(eol == "\r" ? "CR" : eol == "\n" ? "LF" : "CRLF");
        // Lines after the first blank one are not read, however broken.
        const LunarListLoad load = LoadLunarYearList(
            Write(header + eol + k2010 + eol + k2011 + eol + eol + "garbage[x]" + eol));
        ASSERT_TRUE(load.fromFile) << load.message();
        EXPECT_EQ(load.list.lines().size(), 5u);
        EXPECT_EQ(GregorianToLunar(load.list, D(2011, 2, 3)), "2011年01月初一");
        // Replaced, not merged: 2012 is no longer listed.
        EXPECT_EQ(GregorianToLunar(load.list, D(2012, 1, 23)), kNoLunarDate);
        EXPECT_EQ(load.list.lastDay(), D(2012, 1, 22));
    }
}

TEST_F(ListFile, MalformedFilesFallBackToTheShippedListAndNameTheLine) {
    struct Bad {
        const char* what;
        std::string bytes;
        int line;
    };
    const std::string h = "2010-02-14:2010-01-01\r\n";
    std::string halfAMillionMonths;
    for (int i = 0; i < 500000; ++i) halfAMillionMonths += i % 2 ? "0," : "1,";
    const Bad cases[] = {
        {"empty file", "", 0},
        {"only blank lines", "\r\n  \r\n", 1},
        {"header not a date", "2010-02-3x:\r\n" + std::string(k2010), 1},
        {"header with a one-digit month", "2010-2-14:\r\n" + std::string(k2010), 1},
        {"header an impossible day", "2010-02-30:\r\n" + std::string(k2010), 1},
        {"no year lines", h, 2},
        {"blank line right after the header", h + "\r\n" + k2010, 2},
        {"leap character not a digit", h + k2010 + "\r\n2011[?]1,0,1,1,0,1,0,0,1,0,1,0,x", 3},
        {"leap character a letter past C", h + k2010 + "\r\n2011[D]1,0,1,1,0,1,0,0,1,0,1,0,x", 3},
        {"leap character a wide digit", h + EncodeGb18030("2010[１]1,0,1,0,1,0,0,1,0,1,0,1,0"), 2},
        {"twelve months cut short", h + "2010[0]1,0,1,0,1,0,0,1,0,1,0", 2},
        {"leap year without its 13th month", h + "2010[4]1,0,1,0,1,0,0,1,0,1,0,1,", 2},
        {"year not four digits", h + "201[0]]1,0,1,0,1,0,0,1,0,1,0,1,x", 2},
        {"undecodable bytes", h + k2010 + "\r\n2011[0]\x81\x20" + "1,0,1,1,0,1,0,0,1,0,1,0,x", 3},
        // Lines that read one by one but do not follow on: every later day would be wrong.
        {"a year line repeated", h + k2010 + "\r\n" + k2010 + "\r\n" + k2011, 3},
        {"two year lines swapped", h + k2011 + "\r\n" + k2010, 2},
        {"a year missing", h + k2010 + "\r\n2012[4]1,0,1,1,0,1,0,1,0,1,0,1,0", 3},
        {"a year label far off", h + k2010 + "\r\n7905[0]1,0,1,1,0,1,0,0,1,0,1,0,x", 3},
        {"first year not the header's", h + "7905[0]1,0,1,0,1,0,0,1,0,1,0,1,x", 2},
        {"leap field of two digits", h + "2010[13]1,0,1,0,1,0,0,1,0,1,0,1,0", 2},
        {"leap field without brackets", h + "2010(0)1,0,1,0,1,0,0,1,0,1,0,1,x", 2},
        {"a line of half a million months", h + k2010 + "\r\n2011[0]" + halfAMillionMonths, 3},
        {"fourteen months", h + "2010[4]1,0,1,1,0,1,0,1,0,1,0,1,0,1", 2},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write(c.bytes);
        const LunarListLoad load = LoadLunarYearList(file);
        EXPECT_FALSE(load.fromFile);
        ASSERT_TRUE(load.problem);
        EXPECT_EQ(load.problem->line, c.line) << load.problem->reason;
        EXPECT_NE(load.message().find(file.generic_string()), std::string::npos);
        if (c.line > 0) {
            EXPECT_NE(load.message().find("第" + std::to_string(c.line) + "行"), std::string::npos);
        }
        // Every later conversion runs on the shipped list, not on the short built-in one.
        EXPECT_NE(load.message().find("随程序提供的农历年表"), std::string::npos);
        EXPECT_EQ(GregorianToLunar(load.list, D(2031, 1, 23)), "2031年01月初一");
        EXPECT_EQ(load.list.lines(), LunarYearList::Shipped().lines());
    }
}

TEST_F(ListFile, OnlyARegularFileIsReadAndAnythingElseIsReported) {
    // A FIFO would block the read for ever and a device would never end; both are refused at
    // once, as is a folder.
    const fs::path file = LunarYearListFile(dir_);
    const std::function<void()> makes[] = {
        [&] { fs::create_directories(file); },
        [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
        [&] { fs::create_symlink("/dev/zero", file); },
    };
    for (const auto& make : makes) {
        fs::remove_all(file);
        make();
        const LunarListLoad load = LoadLunarYearList(file);
        EXPECT_FALSE(load.fromFile);
        ASSERT_TRUE(load.problem);
        EXPECT_NE(load.message().find("不是普通文件"), std::string::npos) << load.message();
        EXPECT_NE(load.message().find(file.generic_string()), std::string::npos);
        EXPECT_EQ(load.list.lines(), LunarYearList::Shipped().lines());
    }
}

// A sound list that does not reach today is used, and said once: which file, and its last (or
// first) day.
TEST_F(ListFile, ListThatDoesNotCoverTodayIsSaid) {
    const fs::path file = Write(std::string("2010-02-14:\r\n") + k2010 + "\r\n" + k2011 + "\r\n");
    const LunarListLoad load = LoadLunarYearList(file);
    ASSERT_TRUE(load.fromFile) << load.message();
    EXPECT_EQ(load.message(), "");
    EXPECT_EQ(load.noticeAt(D(2012, 1, 22) + 0.9), "");  // the list's last day
    const std::string late = load.noticeAt(D(2026, 12, 24) + 0.5);
    EXPECT_NE(late.find(file.generic_string()), std::string::npos) << late;
    EXPECT_NE(late.find("只排到 2012-01-22（农历2011年12月廿九）"), std::string::npos) << late;
    EXPECT_NE(late.find("2026-12-24"), std::string::npos) << late;
    const std::string early = load.noticeAt(D(2010, 2, 13));
    EXPECT_NE(early.find("从 2010-02-14 才开始"), std::string::npos) << early;
    EXPECT_EQ(load.noticeAt(D(2010, 2, 14)), "");
    // The built-in list (no file) is not a replacement and says nothing; a refused file says
    // why it was refused.
    EXPECT_EQ(LoadLunarYearList(LunarYearListFile(dir_ / "none")).noticeAt(D(2040, 1, 1)), "");
    const LunarListLoad bad = LoadLunarYearList(Write("2010-02-14:\r\n2010[?]"));
    EXPECT_EQ(bad.noticeAt(D(2026, 12, 24)), bad.message());
}

// Leap characters A, B and C (either case) put the leap month after month 10, 11 and 12, in
// both forms of the conversion; lunar 1984 and 2033 as shipped.
TEST(LunarYearListParse, LeapMonthsAfterTenElevenAndTwelve) {
    struct Case {
        const char* leapChar;
        int leapAfter;
    };
    for (const Case c : {Case{"A", 10}, Case{"b", 11}, Case{"C", 12}, Case{"a", 10}}) {
        SCOPED_TRACE(c.leapChar);
        const std::vector<std::string> lines = {
            "2033-01-31:", std::string("2033[") + c.leapChar + "]0,1,0,0,1,0,1,0,1,1,1,0,1"};
        const auto parsed = LunarYearList::Parse(lines);
        ASSERT_TRUE(parsed.list) << parsed.problem->reason;
        // Month by month: the month after the leap one carries the leap number again.
        DateValue day = D(2033, 1, 31);
        for (size_t pos = 8, listMonth = 1; pos <= 32; pos += 2, ++listMonth) {
            const int length = lines[1][pos - 1] == '0' ? 29 : 30;
            const int month =
                static_cast<int>(listMonth) - (static_cast<int>(listMonth) > c.leapAfter);
            const bool leap = static_cast<int>(listMonth) == c.leapAfter + 1;
            EXPECT_EQ(parsed.list->Lookup(day), (LunarDate{2033, month, 1, leap})) << listMonth;
            EXPECT_EQ(GregorianToLunar(lines[0] + "\n" + lines[1], day),
                      GregorianToLunar(*parsed.list, day));
            day += length;
        }
        EXPECT_EQ(parsed.list->lastDay(), day - 1);
    }
    // As shipped: 1984 with its leap tenth month, 2033 with its leap eleventh.
    const LunarYearList& shipped = LunarYearList::Shipped();
    EXPECT_EQ(shipped.Lookup(D(1984, 11, 23)), (LunarDate{1984, 10, 1, true}));
    EXPECT_EQ(shipped.Lookup(D(1984, 12, 22)), (LunarDate{1984, 11, 1, false}));
    EXPECT_EQ(shipped.Lookup(D(2033, 12, 22)), (LunarDate{2033, 11, 1, true}));
    EXPECT_EQ(shipped.Lookup(D(2034, 1, 20)), (LunarDate{2033, 12, 1, false}));
}

TEST(LunarYearListParse, LaterHeaderAndOddMonthCharacters) {
    // A header after 2010-02-14 starts the list later; days before it have no lunar date.
    const auto later = LunarYearList::Parse({"2011-02-03:2011-01-01", k2011});
    ASSERT_TRUE(later.list);
    EXPECT_EQ(GregorianToLunar(*later.list, D(2011, 2, 2)), kNoLunarDate);
    EXPECT_EQ(GregorianToLunar(*later.list, D(2011, 2, 3)), "2011年01月初一");
    // A header before 2010-02-14 starts the conversion there: the lower bound follows the list.
    const std::vector<std::string> earlierLines = {"2009-01-26:",
                                                   "2009[0]1,0,1,0,1,0,0,1,0,1,0,1,x"};
    const auto earlier = LunarYearList::Parse(earlierLines);
    ASSERT_TRUE(earlier.list) << earlier.problem->reason;
    EXPECT_EQ(earlier.list->firstDay(), D(2009, 1, 26));
    EXPECT_EQ(GregorianToLunar(*earlier.list, D(2009, 1, 25)), kNoLunarDate);
    EXPECT_EQ(GregorianToLunar(*earlier.list, D(2009, 1, 26)), "2009年01月初一");
    EXPECT_EQ(GregorianToLunar(*earlier.list, D(2009, 2, 24)), "2009年01月三十");
    EXPECT_EQ(GregorianToLunar(earlier.list->text(), D(2009, 1, 26)), "2009年01月初一");
    EXPECT_EQ(GregorianToLunar(earlier.list->text(), D(2009, 1, 25)), kNoLunarDate);
    // Blanks after the last month are no part of the line.
    EXPECT_TRUE(LunarYearList::Parse({"2010-02-14", std::string(k2010) + "  \t"}).list);
    // Any character other than "0" at a month position is a 30-day month, also a wide one.
    const auto wide = LunarYearList::Parse({"2010-02-14", "2010[0]中,0,1,0,1,0,0,1,0,1,0,1,x"});
    ASSERT_TRUE(wide.list);
    EXPECT_EQ(GregorianToLunar(*wide.list, D(2010, 3, 15)), "2010年01月三十");
}

}  // namespace
}  // namespace quillet
