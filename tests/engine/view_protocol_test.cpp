// The views' protocol: what falls on each shown day, the filters, the display subject, and that
// looking never changes the user's records.
#include "engine/view_protocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "core/helpers.h"
#include "engine/record_roll.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::Rec;
using test::Table;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

// subject -> the days (as texts) it is listed on.
std::map<std::string, std::vector<std::string>> DaysBySubject(ScheduleTable& t, const char* first,
                                                              int days,
                                                              const ViewFilters& filters = {}) {
    std::map<std::string, std::vector<std::string>> out;
    for (const AgendaRow& row : CollectAgenda(t, D(first), days, Lunar(), D("2010-03-01"), filters))
        out[row.displaySubject].push_back(FormatDateSep(row.day, "-"));
    return out;
}

TEST(ViewProtocol, ListsEachRecordOnItsDaysWithoutChangingTheTable) {
    ScheduleTable t = Table({
        {.subject = "一次", .start = "2012-05-01", .end = "2012-05-03"},
        {.subject = "年", .start = "2012-02-14", .yearly = "√"},
        {.subject = "周三", .start = "2012-01-04", .weekly = "三"},
        {.subject = "每3天", .start = "2013-02-01", .daily = "3"},
        {.subject = "第2个周一", .content = "【00月第2个】", .start = "2012-01-09", .weekly = "一"},
        {.subject = "晚", .start = "2012-05-02", .time = "23:59:59"},
    });
    t.moveTo(3);
    const auto before = t.records();

    auto days = DaysBySubject(t, "2012-04-29", 7);
    EXPECT_EQ(days["一次"], (std::vector<std::string>{"2012-05-01", "2012-05-02", "2012-05-03"}));
    EXPECT_EQ(days["周三"], (std::vector<std::string>{"2012-05-02"}));
    EXPECT_EQ(days["晚"], (std::vector<std::string>{"2012-05-02", "2012-05-03"}));
    EXPECT_EQ(days.count("年"), 0u);

    // The stored yearly record still describes 2012; the view of 2013 shows it on 02-14.
    days = DaysBySubject(t, "2013-02-01", 28);
    EXPECT_EQ(days["年"], (std::vector<std::string>{"2013-02-14"}));
    EXPECT_EQ(days["第2个周一"], (std::vector<std::string>{"2013-02-11"}));
    EXPECT_EQ(days["每3天"],
              (std::vector<std::string>{"2013-02-01", "2013-02-04", "2013-02-07", "2013-02-10",
                                        "2013-02-13", "2013-02-16", "2013-02-19", "2013-02-22",
                                        "2013-02-25", "2013-02-28"}));

    EXPECT_EQ(t.records(), before);
    EXPECT_EQ(t.recNo(), 3u);
}

TEST(ViewProtocol, Filters) {
    ScheduleTable t = Table({
        {.subject = "日", .start = "2012-05-01", .daily = "√"},
        {.subject = "三日", .start = "2012-05-01", .daily = "3"},
        {.active = "", .subject = "停", .start = "2012-05-01"},
        {.active = "||", .subject = "暂停", .start = "2012-05-01", .monthly = "√"},
        {.active = "▉", .subject = "过期", .start = "2012-05-01"},
        {.subject = "一次", .start = "2012-05-01"},
    });
    struct {
        ViewFilters filters;
        std::vector<std::string> shown;
    } cases[] = {
        {{true, true, true}, {"一次", "三日", "停", "日", "暂停", "过期"}},
        {{true, false, true}, {"一次", "三日", "停", "暂停", "过期"}},
        {{false, false, true}, {"一次", "停", "过期"}},
        {{true, true, false}, {"一次", "三日", "日", "暂停", "过期"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> shown;
        for (const auto& [subject, days] : DaysBySubject(t, "2012-05-01", 1, c.filters))
            shown.push_back(subject);
        std::vector<std::string> expected = c.shown;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
}

TEST(ViewProtocol, DisplaySubjectPrefixes) {
    auto subject = [](const char* content) {
        return DisplaySubject(test::Make({.subject = "会", .content = content}));
    };
    EXPECT_EQ(subject(""), "会");
    EXPECT_EQ(subject("a\r\n【紧急】"), "★★会");
    EXPECT_EQ(subject("【较急】"), "★会");
    EXPECT_EQ(subject("【紧急】【较急】"), "★★★会");
}

// The user's table is rolled with the catch-up rules, the views' copy as written. Rolling the
// stored window either way over a history of scan days must not change what a view shows.
TEST(ViewProtocol, CatchUpOfTheStoredTableDoesNotChangeTheViews) {
    std::mt19937 rng(99);
    const char* kinds[][4] = {{"", "", "√", ""},  {"", "", "2", ""},  {"", "", "3", ""},
                              {"", "", "7", ""},  {"", "", "5", ""},  {"", "", "", "三"},
                              {"", "", "", "日"}, {"", "", "", "15"}, {"", "", "", "60"},
                              {"", "√", "", ""},  {"√", "", "", ""},  {"季", "", "", ""}};
    const DateValue base = D("2010-03-01");
    int compared = 0;
    for (int i = 0; i < 3000; ++i) {
        const auto& k = kinds[i % std::size(kinds)];
        const RecurrenceFields f{k[0], k[1], k[2], k[3], ""};
        const DateValue created = base + static_cast<int>(rng() % 400);
        Window written{created, created}, catchUp{created, created};
        // Scan days with gaps of up to 40 days (the computer was off).
        DateValue day = created;
        const int scans = 1 + static_cast<int>(rng() % 20);
        for (int s = 0; s < scans; ++s) {
            day += static_cast<int>(rng() % 41);
            if (auto w = RollWindow(written, f, day, Lunar(), RollRules::kPlain)) written = *w;
            if (auto w = RollWindow(catchUp, f, day, Lunar(), RollRules::kCatchUp)) catchUp = *w;
        }
        // A view of 31 days somewhere around and after the last scan, rolled as written.
        const DateValue first = day - 60 + static_cast<int>(rng() % 500);
        Window a = written, b = catchUp;
        auto roll = [&](DateValue x) {
            if (auto w = RollWindow(a, f, x, Lunar(), RollRules::kPlain)) a = *w;
            if (auto w = RollWindow(b, f, x, Lunar(), RollRules::kPlain)) b = *w;
        };
        roll(first - 33);
        roll(first - 1);
        for (int d = 0; d < 31; ++d) {
            roll(first + d);
            ++compared;
            ASSERT_EQ(FallsOn(a, 0.5, first + d), FallsOn(b, 0.5, first + d))
                << k[0] << k[1] << k[2] << k[3] << " stored " << FormatDateSep(written.start, "-")
                << " / " << FormatDateSep(catchUp.start, "-") << " day "
                << FormatDateSep(first + d, "-");
        }
    }
    EXPECT_GT(compared, 90000);
}

}  // namespace
}  // namespace quillet
