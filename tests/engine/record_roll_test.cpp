// Whole-table rolls: what moving writes into a record, cyc3 on the views' copy, cyc on the
// user's table with its write, and records that cannot be rolled.
#include "engine/record_roll.h"

#include <gtest/gtest.h>

#include "core/helpers.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;
using test::Rec;
using test::Table;
using test::Text;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

TEST(Cyc3, MovingRearmsAndUnpausesAndKeepsTheCurrentRecord) {
    ScheduleTable t = Table({
        {.subject = "月",
         .start = "2010-01-25",
         .end = "2010-01-31",
         .monthly = "√",
         .reminded = "2010-01-25 12:00:05"},
        {.active = "||",
         .subject = "停",
         .start = "2010-01-10",
         .monthly = "√",
         .reminded = "2010-01-10 12:00:05"},
        {.subject = "一次", .start = "2010-01-10"},
    });
    t.moveTo(2);
    const std::string key0 = t.record(0).text(Field::Key);
    const RollSummary s = cyc3(t, D("2010-02-01") + 0.7, Lunar());
    EXPECT_EQ(s.moved, 2u);
    EXPECT_EQ(t.recNo(), 2u);
    EXPECT_EQ(t.state(), ScheduleTable::State::Browse);

    EXPECT_EQ(Text(t, 0, Field::StartDate), "2010-02-25");
    EXPECT_EQ(Text(t, 0, Field::EndDate), "2010-02-28");
    EXPECT_EQ(Text(t, 0, Field::RemindedAt), "");
    EXPECT_EQ(t.record(0).text(Field::Key), key0);
    EXPECT_EQ(Text(t, 1, Field::Active), "√");
    EXPECT_EQ(Text(t, 1, Field::RemindedAt), "");

    // Again within the same month: nothing changes, a pause set meanwhile stays.
    t.moveTo(1);
    t.setText(Field::Active, "||");
    t.setText(Field::RemindedAt, "2010-02-10 12:00:00");
    const ScheduleTable before = t;
    EXPECT_EQ(cyc3(t, D("2010-02-20"), Lunar()).moved, 0u);
    EXPECT_EQ(t.records(), before.records());
}

TEST(Cyc, RollsWithCatchUpWritesAndRestores) {
    ScheduleTable t = Table({
        {.subject = "单",
         .content = "x",
         .start = "2009-05-01",
         .end = "2009-05-03",
         .sound = "a.wav",
         .reminded = "2009-05-01 12:00:00"},
        {.active = "", .subject = "停的", .start = "2010-03-03", .weekly = "三"},
        {.active = "||", .subject = "年", .start = "2010-02-14", .yearly = "√"},
        {.active = "||", .subject = "年2", .start = "2011-02-14", .yearly = "√"},
    });
    t.moveTo(1);
    const ScheduleRecord oneOff = t.record(0);
    int writes = 0;
    ScheduleTable written;
    const CycResult r = cyc(t, D("2011-03-09"), Lunar(), [&](ScheduleTable& table) {
        ++writes;
        written = table;
        return std::optional<std::string>();
    });
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(written.records(), t.records());
    EXPECT_EQ(t.recNo(), 1u);

    EXPECT_EQ(t.record(0), oneOff);  // a one-off record is never touched
    // Stopped but rolled: a week-old Wednesday window on a Wednesday (catch-up).
    EXPECT_EQ(Text(t, 1, Field::StartDate), "2011-03-09");
    EXPECT_EQ(Text(t, 1, Field::Active), "");
    // A paused yearly record into the next year becomes active; one in this year stays paused.
    EXPECT_EQ(Text(t, 2, Field::StartDate), "2011-02-14");
    EXPECT_EQ(Text(t, 2, Field::Active), "√");
    EXPECT_EQ(Text(t, 3, Field::Active), "||");

    // Nothing moved: still written.
    cyc(t, D("2011-03-09"), Lunar(), [&](ScheduleTable&) {
        ++writes;
        return std::optional<std::string>();
    });
    EXPECT_EQ(writes, 2);
}

TEST(Cyc, AFailedWriteIsReportedAndTheRollKept) {
    ScheduleTable t = Table({{.subject = "日", .start = "2010-03-01", .daily = "√"},
                             {.subject = "二", .start = "2010-03-01"}});
    t.moveTo(1);
    CycResult r = cyc(t, D("2010-03-02"), Lunar(),
                      [](ScheduleTable&) { return std::optional<std::string>("磁盘已满"); });
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.saveError, "磁盘已满");
    EXPECT_EQ(Text(t, 0, Field::StartDate), "2010-03-02");
    EXPECT_EQ(t.recNo(), 1u);

    r = cyc(t, D("2010-03-03"), Lunar(),
            [](ScheduleTable&) -> std::optional<std::string> { throw std::runtime_error("锁定"); });
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.saveError, "锁定");
    EXPECT_EQ(t.recNo(), 1u);
}

TEST(Cyc, RecordsThatCannotBeRolledAreLeftAndTheRestRolled) {
    ScheduleTable t = Table({
        {.subject = "a", .start = "2010-03-01", .daily = "abc"},
        {.subject = "b", .start = "2010-03-01", .daily = "0"},
        {.subject = "c", .start = "2010-03-01", .daily = "-3"},
        {.subject = "d", .start = "2010-03-01", .daily = "1"},
        // A quarterly window across two quarters: its moved end month does not exist.
        {.subject = "e", .start = "2010-12-01", .end = "2011-01-15", .yearly = "季"},
        {.subject = "f", .start = "2010-03-01", .daily = "√"},
    });
    const auto before = t.records();
    const CycResult r = cyc(t, D("2011-02-10"), Lunar(), nullptr);
    EXPECT_EQ(r.roll.moved, 1u);
    EXPECT_EQ(r.roll.skipped, 1u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(t.record(i), before[i]) << i;
    EXPECT_EQ(Text(t, 5, Field::StartDate), "2011-02-10");
    EXPECT_EQ(t.state(), ScheduleTable::State::Browse);
}

TEST(Cyc, EmptyTableAndEmptyDates) {
    ScheduleTable empty;
    EXPECT_EQ(cyc(empty, D("2010-03-01"), Lunar(), nullptr).roll.moved, 0u);
    // An empty start date reads as a year back and is rolled like any other date.
    ScheduleTable t = Table({{.subject = "w", .start = "", .end = "", .weekly = "一"}});
    cyc(t, D("2010-03-03"), Lunar(), nullptr);
    EXPECT_EQ(Text(t, 0, Field::StartDate), "2010-03-08");
}

}  // namespace
}  // namespace quillet
