// vqcal run as a user runs it: output, messages and exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/helpers.h"
#include "tests/calendar/test_data.h"
#include "tests/tools/program_run.h"

namespace quillet {
namespace {

using test::Outcome;
using test::ReadFile;

namespace fs = std::filesystem;

class Vqcal : public ::testing::Test {
  protected:
    void SetUp() override {
        static std::atomic<int> n{0};
        dir_ = fs::temp_directory_path() /
               ("quillet-vqcal-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome Exec(const std::vector<std::string>& args, const std::string& program = VQCAL_PATH) {
        return test::RunProgram(program, args, dir_);
    }

    fs::path Write(const std::string& name, const std::string& bytes) {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return dir_ / name;
    }

    fs::path dir_;
};

std::string Data(const std::string& name) {
    return std::string(QUILLET_CALENDAR_TEST_DATA) + "/" + name;
}

TEST_F(Vqcal, DaysLinesAreTabSeparatedWithAllSixFields) {
    const Outcome r = Exec({"days", "2011-01-30", "2011-02-04"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "2011-01-30\t2010年12月廿七\t\t\t\t班\n"
              "2011-01-31\t2010年12月廿八\t\t\t\t\n"
              "2011-02-01\t2010年12月廿九\t\t\t\t\n"
              "2011-02-02\t2010年12月三十\t\t\t除夕\t休\n"
              "2011-02-03\t2011年01月初一\t\t\t春节\t休\n"
              "2011-02-04\t2011年01月初二\t立春\t\t\t休\n");
    EXPECT_EQ(Exec({"days", "2013-05-12", "2013-05-12"}).out,
              "2013-05-12\t2013年04月初三\t\t护士节母亲节\t\t\n");
}

// The build's program folder carries vqdown/RL.txt: lunar dates from 1901-02-19 to 2100-02-08,
// each the reference's, and the terms to 2100, each on the reference's day.
TEST_F(Vqcal, DaysOverTwoCenturiesAgreeWithTheReference) {
    const Outcome r = Exec({"days", "1901-01-01", "2100-12-31"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> lunar;  // day -> lunar text, from the reference
    for (const testdata::RefMonth& m : testdata::ReadMonths("lunar_months_1901_2099_lj.txt")) {
        for (int i = 0; i < m.days; ++i) {
            char text[40];
            static const char* const kNames[] = {
                "初一", "初二", "初三", "初四", "初五", "初六", "初七", "初八", "初九", "初十",
                "十一", "十二", "十三", "十四", "十五", "十六", "十七", "十八", "十九", "二十",
                "廿一", "廿二", "廿三", "廿四", "廿五", "廿六", "廿七", "廿八", "廿九", "三十"};
            // A leap month says so.
            std::snprintf(text, sizeof text, "%04d年%s%02d月%s", m.year, m.leap ? "闰" : "",
                          m.month, kNames[i]);
            lunar[FormatDateSep(m.first + i, "-")] = text;
        }
    }
    std::map<std::string, int> terms;  // day -> term number, from the reference
    for (const testdata::RefTerm& t : testdata::ReadTerms("solar_terms_1901_2100_lj.txt"))
        terms[FormatDateSep(t.day, "-")] = t.term;
    static const char* const kTerms[] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分",
                                         "清明", "谷雨", "立夏", "小满", "芒种", "夏至",
                                         "小暑", "大暑", "立秋", "处暑", "白露", "秋分",
                                         "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
    std::istringstream in(r.out);
    std::string line;
    int lines = 0, lunarDays = 0, termDays = 0, bad = 0;
    while (std::getline(in, line)) {
        ++lines;
        std::vector<std::string> f;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        ASSERT_EQ(f.size(), 6u) << line;
        const auto l = lunar.find(f[0]);
        const bool inList = f[0] >= "1901-02-19" && f[0] <= "2100-02-08";
        const std::string wantLunar = inList && l != lunar.end() ? l->second : "0000年00月零零";
        const auto t = terms.find(f[0]);
        const std::string wantTerm = t == terms.end() ? "" : kTerms[t->second - 1];
        lunarDays += inList;
        termDays += !f[2].empty();
        if ((f[1] != wantLunar || f[2] != wantTerm) && ++bad <= 10)
            ADD_FAILURE() << line << " want " << wantLunar << " " << wantTerm;
    }
    EXPECT_EQ(lines, 73049);
    EXPECT_EQ(lunarDays, 72674);
    EXPECT_EQ(termDays, 24 * 200);
}

// Every day of the shipped arrangements, read here from the files themselves, carries its 休 or
// 班 in the sixth column, and every other day from 2006-12-01 to 2028-12-31 none.
TEST_F(Vqcal, DaysMarkEveryShippedDayOffAndWorkedDay) {
    std::map<std::string, std::string> want;
    for (const auto& item : fs::directory_iterator(QUILLET_HOLIDAY_DATA)) {
        if (item.path().filename() == "schema.json" || item.path().extension() != ".json") continue;
        const auto doc = nlohmann::json::parse(ReadFile(item.path()));
        for (const auto& day : doc.at("days"))
            want[day.at("date").get<std::string>()] = day.at("isOffDay").get<bool>() ? "休" : "班";
    }
    ASSERT_GT(want.size(), 600u);
    const Outcome r = Exec({"days", "2006-12-01", "2028-12-31"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    size_t marked = 0;
    int bad = 0;
    while (std::getline(in, line)) {
        const std::string day = line.substr(0, 10);
        const std::string mark = line.substr(line.rfind('\t') + 1);
        const auto w = want.find(day);
        marked += !mark.empty();
        if (mark != (w == want.end() ? "" : w->second) && ++bad <= 10) ADD_FAILURE() << line;
    }
    EXPECT_EQ(marked, want.size());
}

// vqcal holidays import checks a file and copies it to the user's folder, where the next run
// reads it; a bad file is refused with its name and reason and changes nothing.
TEST_F(Vqcal, HolidaysImportAndBadUserFiles) {
    const fs::path folder = dir_ / "user-holidays";
    const fs::path good = Write("notice.json", R"({"year": 2028, "papers": [], "days": [
        {"name": "春节", "date": "2028-01-26", "isOffDay": true},
        {"name": "春节", "date": "2028-01-29", "isOffDay": false}]})");
    const Outcome done = Exec({"--holidays", folder.string(), "holidays", "import", good});
    ASSERT_EQ(done.status, 0) << done.err;
    EXPECT_NE(done.out.find("2028"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "2028.json"));
    EXPECT_EQ(Exec({"--holidays", folder.string(), "days", "2028-01-26", "2028-01-26"}).out,
              "2028-01-26\t2028年01月初一\t\t\t春节\t休\n");
    EXPECT_NE(Exec({"--holidays", folder.string(), "holidays"}).out.find("2028\t休 1 天\t班 1 天"),
              std::string::npos);

    const fs::path bad = Write("bad.json", R"({"year": 2028, "days": [
        {"name": "春节", "date": "2028-01-26", "isOffDay": true},
        {"name": "春节", "date": "2028-01-26", "isOffDay": true}]})");
    const Outcome refused = Exec({"--holidays", folder.string(), "holidays", "import", bad});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("bad.json"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("出现了两次"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(folder / "2028.json"), ReadFile(good));

    // A bad file put into the folder by hand is said once; its year stays as shipped.
    Write("user-holidays/2027.json", "{");
    const Outcome said = Exec({"--holidays", folder.string(), "days", "2027-02-08", "2027-02-08"});
    EXPECT_EQ(said.status, 0);
    EXPECT_EQ(said.out, "2027-02-08\t2027年01月初三\t\t\t\t休\n");
    EXPECT_NE(said.err.find("2027.json"), std::string::npos);
    EXPECT_EQ(said.err.find("2028.json"), std::string::npos);
}

TEST_F(Vqcal, MonthGridWithTermsAndFestivals) {
    const Outcome r = Exec({"2012-05"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              // Wider cells for the days of the leap fourth month (from the 21st).
              "                       2012年05月\n"
              "    日      一      二      三      四      五      六\n"
              "                   1休       2       3       4       5\n"
              "                  十一    十二    十三    十四    十五\n"
              "     6       7       8       9      10      11      12\n"
              "  十六    十七    十八    十九    二十    廿一    廿二\n"
              "    13      14      15      16      17      18      19\n"
              "  廿三    廿四    廿五    廿六    廿七    廿八    廿九\n"
              "    20      21      22      23      24      25      26\n"
              "  三十  闰初一  闰初二  闰初三  闰初四  闰初五  闰初六\n"
              "    27      28      29      30      31\n"
              "闰初七  闰初八  闰初九  闰初十  闰十一\n"
              "\n"
              "农历：2012年04月十一 至 2012年闰04月十一\n"
              "节气与节日：\n"
              "  05月01日  劳动节  劳动节 休\n"
              "  05月04日  青年节\n"
              "  05月05日  立夏\n"
              "  05月12日  护士节\n"
              "  05月13日  母亲节\n"
              "  05月20日  小满\n");
    // Outside the lunar list the grid has no lunar names; outside the table no terms.
    const Outcome old = Exec({"month", "1890-02"});
    ASSERT_EQ(old.status, 0);
    EXPECT_NE(old.out.find("本月不在农历年表的范围内"), std::string::npos);
    EXPECT_EQ(old.out.find("立春"), std::string::npos);
    EXPECT_EQ(old.out.find("廿"), std::string::npos);
    EXPECT_NE(old.out.find("02月14日  情人节"), std::string::npos);
}

TEST_F(Vqcal, PlainVqcalShowsTheCurrentMonth) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CivilDate before = DecodeDate(SystemClock().now());
        const Outcome plain = Exec({});
        const CivilDate after = DecodeDate(SystemClock().now());
        if (before.month != after.month) continue;  // the month turned over meanwhile
        char ym[16];
        std::snprintf(ym, sizeof ym, "%04d-%02d", before.year, before.month);
        ASSERT_EQ(plain.status, 0);
        EXPECT_EQ(plain.out, Exec({ym}).out);
        return;
    }
    FAIL() << "month kept turning over";
}

TEST_F(Vqcal, ReplacementListsFromOptionAndProgramFolder) {
    const std::vector<std::string> days = {"days", "2031-01-22", "2031-01-23"};
    const std::string extended =
        "2031-01-22\t2030年12月廿九\t\t\t除夕\t\n2031-01-23\t2031年01月初一\t\t\t春节\t\n";
    const std::string builtIn =
        "2031-01-22\t2030年12月廿九\t\t\t\t\n2031-01-23\t0000年00月零零\t\t\t\t\n";

    std::vector<std::string> withList = {"--rl", Data("rl_2010_2032.txt")};
    withList.insert(withList.end(), days.begin(), days.end());
    Outcome r = Exec(withList);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, extended);

    // A malformed list is reported once and the shipped list is used, not the short built-in one.
    const fs::path bad = Write("bad.txt", "2010-02-14:\r\n2010[?]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n");
    r = Exec({"--rl=" + bad.string(), "days", "2031-01-22", "2031-01-23"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, extended);
    EXPECT_NE(r.err.find(bad.generic_string() + " 第2行有误"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;

    // Without --rl, the program folder's vqdown/RL.txt is used, as by the program.
    const fs::path program = dir_ / "prog" / "vqcal";
    fs::create_directories(program.parent_path());
    fs::copy_file(VQCAL_PATH, program);
    EXPECT_EQ(Exec(days, program.string()).out, builtIn);
    fs::create_directories(dir_ / "prog" / "vqdown");
    fs::copy_file(Data("rl_2010_2032.txt"), dir_ / "prog" / "vqdown" / "RL.txt");
    EXPECT_EQ(Exec(days, program.string()).out, extended);

    // A sound list that ends before today is used, and said once: the file and its last day.
    const fs::path shortList =
        Write("short.txt", "2010-02-14:\r\n2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n");
    r = Exec({"--rl", shortList.string(), "days", "2010-02-14", "2010-02-14"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "2010-02-14\t2010年01月初一\t\t情人节\t春节\t休\n");
    EXPECT_NE(r.err.find(shortList.generic_string() + " 只排到 2011-02-02（农历2010年12月三十）"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

TEST_F(Vqcal, AFifoOrADeviceAsTheListIsReportedAndTheShippedListUsed) {
    // Reading either would never end; the program says so and goes on at once.
    const fs::path fifo = dir_ / "RL.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& list : {fifo.string(), std::string("/dev/zero")}) {
        const Outcome r = Exec({"--rl", list, "days", "2031-01-23", "2031-01-23"});
        EXPECT_EQ(r.status, 0) << list;
        EXPECT_EQ(r.out, "2031-01-23\t2031年01月初一\t\t\t春节\t\n") << list;
        EXPECT_NE(r.err.find(list), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("不是普通文件"), std::string::npos) << r.err;
    }
}

TEST_F(Vqcal, WrongArgumentsGiveUsageAndStatus2) {
    const std::vector<std::vector<std::string>> cases = {
        {"days"},
        {"days", "2011-01-01"},
        {"days", "2011-01-01", "2011-01-02", "2011-01-03"},
        {"days", "2010-02-30", "2010-03-01"},
        {"days", "2011-1-1", "2011-01-02"},
        {"days", "2011-01-02", "2011-01-01"},
        {"2026-13"},
        {"2026-12", "extra"},
        {"20261"},
        {"agendax"},
        {"--rl"},
        {"--bogus", "days", "2011-01-01", "2011-01-02"},
        {"--rl", "/nonexistent/RL.txt", "days", "2011-01-01", "2011-01-02"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const Outcome r = Exec(args);
        EXPECT_EQ(r.status, 2) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err, "") << shown;
    }
    EXPECT_NE(Exec({"foo"}).err.find("用法"), std::string::npos);
    const Outcome help = Exec({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("days FROM TO"), std::string::npos);
}

}  // namespace
}  // namespace quillet
