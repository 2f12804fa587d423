// Pausing a period, resuming it early, the activate/stop toggle and the pause-all switch.
#include "engine/pause.h"

#include <gtest/gtest.h>

#include "engine/reminder_scan.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::DT;
using test::Table;
using test::Text;

TEST(Zt, PausesTheCurrentPeriodUntilTheRollMovesOn) {
    ScheduleTable t = Table({{.subject = "一次", .start = "2010-03-10"},
                             {.subject = "周会", .start = "2010-03-10", .weekly = "三"}});
    const std::string key = t.record(1).text(Field::Key);
    const DateValue today = DT("2010-03-10 08:00:00");

    // Check mode answers and changes nothing.
    EXPECT_TRUE(zt(t, key, PauseMode::kCheck, today).possible);
    EXPECT_EQ(Text(t, 1, Field::Active), "√");
    EXPECT_TRUE(zt(t, key, PauseMode::kCheck, today).message.empty());

    const PauseResult r = zt(t, key, PauseMode::kCarryOut, today);
    EXPECT_TRUE(r.possible);
    EXPECT_EQ(r.message, "周会 已经暂停!");
    EXPECT_EQ(Text(t, 1, Field::Active), "||");
    EXPECT_EQ(t.recNo(), 1u);
    EXPECT_EQ(t.state(), ScheduleTable::State::Browse);

    // Not reminded while paused; active again once the period rolls on.
    PendingAlerts q;
    FakeClock clock(DT("2010-03-10 12:30:00"));
    Scan(t, clock, LunarYearList::BuiltIn(), false, q, nullptr);
    ASSERT_EQ(q.size(), 1u);  // the one-off record only
    EXPECT_NE(q.rows[0].key, key);
    clock.set(DT("2010-03-11 08:00:00"));
    Scan(t, clock, LunarYearList::BuiltIn(), false, q, nullptr);
    EXPECT_EQ(Text(t, 1, Field::Active), "√");
    EXPECT_EQ(Text(t, 1, Field::StartDate), "2010-03-17");
}

TEST(Zt, RefusesWhatCannotBePaused) {
    ScheduleTable t = Table({
        {.subject = "一次", .start = "2010-03-10"},
        {.subject = "周", .start = "2010-03-10", .weekly = "三"},
        {.active = "", .subject = "停", .start = "2010-03-10", .weekly = "三"},
        {.active = "||", .subject = "已停", .start = "2010-03-10", .weekly = "三"},
    });
    auto can = [&](size_t i, const char* when) {
        return zt(t, t.record(i).text(Field::Key), PauseMode::kCarryOut, DT(when)).possible;
    };
    EXPECT_FALSE(can(0, "2010-03-10 08:00:00"));  // one-off
    EXPECT_FALSE(can(1, "2010-03-11 00:00:01"));  // the day after its end, before the roll
    EXPECT_FALSE(can(2, "2010-03-10 08:00:00"));  // stopped
    EXPECT_FALSE(can(3, "2010-03-10 08:00:00"));  // already paused
    EXPECT_FALSE(zt(t, "no such key", PauseMode::kCheck, DT("2010-03-10 08:00:00")).possible);
    EXPECT_EQ(Text(t, 0, Field::Active), "√");
    EXPECT_EQ(Text(t, 1, Field::Active), "√");
}

TEST(Zthf, ResumesAPausedPeriodOnly) {
    ScheduleTable t =
        Table({{.active = "||", .subject = "月", .start = "2010-03-10", .monthly = "√"},
               {.subject = "月2", .start = "2010-03-10", .monthly = "√"}});
    const DateValue now = DT("2010-03-10 09:00:00");
    EXPECT_FALSE(zthf(t, t.record(1).text(Field::Key), PauseMode::kCheck, now).possible);
    const std::string key = t.record(0).text(Field::Key);
    EXPECT_TRUE(zthf(t, key, PauseMode::kCheck, now).possible);
    EXPECT_EQ(Text(t, 0, Field::Active), "||");
    EXPECT_EQ(zthf(t, key, PauseMode::kCarryOut, now).message, "月 已经恢复!");
    EXPECT_EQ(Text(t, 0, Field::Active), "√");
}

TEST(ToggleActive, States) {
    struct {
        const char* from;
        const char* to;
        bool changed;
    } cases[] = {{"", "√", true}, {"√", "", true}, {"||", "√", true}, {"▉", "▉", false}};
    for (const auto& c : cases) {
        ScheduleTable t = Table({{.active = c.from, .start = "2010-03-10"}});
        EXPECT_EQ(ToggleActive(t), c.changed) << c.from;
        EXPECT_EQ(Text(t, 0, Field::Active), c.to) << c.from;
    }
    ScheduleTable empty;
    EXPECT_FALSE(ToggleActive(empty));
}

TEST(PauseAllSwitch, AsksBeforeSwitchingOn) {
    PauseAllSwitch sw;
    int asked = 0;
    auto answer = [&asked](bool yes) {
        return [&asked, yes](std::string_view question) {
            ++asked;
            EXPECT_EQ(question, "是否真的暂停所有日程?");
            return yes;
        };
    };
    EXPECT_FALSE(sw.set(true, answer(false)));  // No: both stay unticked
    EXPECT_FALSE(sw.on());
    EXPECT_TRUE(sw.set(true, answer(true)));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(sw.flip(answer(true)));  // off without a question
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(sw.flip(answer(true)));  // the tray item asks the same question
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(PauseAllSwitch().on());  // off at every start
}

}  // namespace
}  // namespace quillet
