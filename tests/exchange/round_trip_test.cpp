// Export then import: every record comes back equal in every field but its key, and a second
// import of the same file adds nothing.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "exchange/ical_export.h"
#include "exchange/ical_import.h"
#include "exchange/import_apply.h"
#include "tests/exchange/kinds_fixture.h"

namespace quillet::exchange {
namespace {

using quillet::testing::Day;
using quillet::testing::KindsFrom2010;
using quillet::testing::Make;

ScheduleRecord WithLunarChoice(ScheduleRecord r, RecordLunarChoice choice) {
    RecordRules rules;
    rules.lunar = choice;
    r.setRules(rules);
    return r;
}

// The RRULE line of one record's export.
std::string RuleLine(const ScheduleRecord& r, const LunarYearList& lunar, DateValue now) {
    const std::string text = ExportCalendar({r}, lunar, now).text;
    const size_t at = text.find("RRULE:");
    return at == std::string::npos ? "" : text.substr(at, text.find('\r', at) - at);
}

std::vector<ScheduleRecord> EveryKindAndState(const LunarYearList& lunar) {
    std::vector<ScheduleRecord> records;
    for (auto& c : KindsFrom2010(lunar)) records.push_back(c.record);
    // States and the fields other calendars have no place for.
    ScheduleRecord paused = Make("暂停的月报", Day(2026, 12, 1), Day(2026, 12, 2), "每月", "√");
    paused.setText(Field::Active, "||");
    paused.setDate(Field::RemindedAt, Day(2026, 12, 1) + EncodeTime(9, 30, 5));
    ScheduleRecord stopped = Make("停止的年检", Day(2026, 4, 1), Day(2026, 4, 1), "每年", "√");
    stopped.setText(Field::Active, "");
    ScheduleRecord expired = Make("过期", Day(2026, 1, 1), Day(2026, 1, 1), "", "");
    expired.setText(Field::Active, "▉");
    ScheduleRecord exact = Make("准时", Day(2026, 5, 5), Day(2026, 5, 5), "每天", "√");
    exact.setText(Field::Exact, "√");
    exact.setText(Field::SoundPath, "/home/user/音乐/闹钟.mp3");
    // A window a short month has cut: the days it was made with come back with it.
    ScheduleRecord cut = Make("月末", Day(2026, 2, 28), Day(2026, 2, 28), "每月", "√");
    cut.keepMadeDays(MadeDays{30, 31});
    // Lunar records with their choices: a leap sixth month's 初八 in a year without one, a 除夕
    // (十二月三十) on the 廿九 of a short twelfth month, both sixth months, a 三十 skipped in
    // short months.
    const DateValue sixthEighth = quillet::testing::LunarDay(lunar, Day(2026, 1, 1), 6, 8);
    ScheduleRecord leap = WithLunarChoice(Make("闰月生日", sixthEighth, sixthEighth, "每年", "农"),
                                          {LeapMonthChoice::LeapElseOrdinary});
    const DateValue eve = quillet::testing::LunarDay(lunar, Day(2026, 6, 1), 12, 29);
    ScheduleRecord shortEve =
        WithLunarChoice(Make("短月除夕", eve, eve, "每年", "农"),
                        {LeapMonthChoice::OrdinaryOnly, MissingDayChoice::LastDay, true});
    const DateValue sixth2025 = quillet::testing::LunarDay(lunar, Day(2025, 1, 1), 6, 8);
    ScheduleRecord both = WithLunarChoice(Make("两个六月", sixth2025, sixth2025, "每年", "农"),
                                          {LeapMonthChoice::Both});
    const DateValue eve2019 = quillet::testing::LunarDay(lunar, Day(2019, 6, 1), 12, 30);
    ScheduleRecord skipped =
        WithLunarChoice(Make("有三十才过", eve2019, eve2019, "每年", "农"),
                        {LeapMonthChoice::OrdinaryOnly, MissingDayChoice::SkipYear});
    const DateValue monthEnd = quillet::testing::LunarDay(lunar, Day(2026, 1, 1), 1, 30);
    ScheduleRecord monthlySkipped =
        WithLunarChoice(Make("月底", monthEnd, monthEnd, "每月", "农"),
                        {LeapMonthChoice::OrdinaryOnly, MissingDayChoice::SkipYear});
    for (auto& r : {both, skipped, monthlySkipped}) records.push_back(r);
    for (auto& r : {paused, stopped, expired, exact, cut, leap, shortEve}) records.push_back(r);
    return records;
}

TEST(RoundTrip, EveryKindComesBackEqualButForItsKey) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    const std::vector<ScheduleRecord> records = EveryKindAndState(lunar);
    FakeClock clock;
    clock.set(Day(2026, 12, 24) + EncodeTime(8, 0, 0));
    const ExportResult exported = ExportCalendar(records, lunar, clock.now());
    ASSERT_TRUE(exported.skipped.empty())
        << exported.skipped[0].subject << exported.skipped[0].reason;
    ASSERT_EQ(exported.exported, static_cast<int>(records.size()));
    EXPECT_NE(exported.text.find("BYMONTH=6L"), std::string::npos);
    EXPECT_NE(exported.text.find("BYMONTHDAY=30;BYMONTH=12;SKIP=BACKWARD"), std::string::npos);
    EXPECT_NE(exported.text.find("BYMONTH=6,6L"), std::string::npos);
    // SKIP=OMIT is what a rule without SKIP means.
    EXPECT_NE(exported.text.find("BYMONTHDAY=30;BYMONTH=12\r\n"), std::string::npos);
    EXPECT_NE(exported.text.find("FREQ=MONTHLY;BYMONTHDAY=30\r\n"), std::string::npos);

    const ImportPlan plan = PlanImport(exported.text, {}, lunar, clock);
    ASSERT_TRUE(plan.ok()) << plan.error;
    for (const SkippedEvent& s : plan.skipped) ADD_FAILURE() << s.summary << ": " << s.reason;
    ASSERT_EQ(plan.records.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        ScheduleRecord back = plan.records[i];
        EXPECT_NE(back.text(Field::Key), records[i].text(Field::Key));
        EXPECT_EQ(back.importedUid(), records[i].text(Field::Key));
        back.setText(Field::Key, records[i].text(Field::Key));
        for (const FieldInfo& f : kFields)
            EXPECT_EQ(back.asText(f.field), records[i].asText(f.field))
                << records[i].text(Field::Subject) << " " << f.name;
        EXPECT_TRUE(back == records[i]) << records[i].text(Field::Subject);
    }

    // Again into the table that now holds them, or into the one they were exported from.
    EXPECT_TRUE(PlanImport(exported.text, plan.records, lunar, clock).records.empty());
    // The imported records export under the UIDs they came with.
    EXPECT_EQ(ExportCalendar(plan.records, lunar, clock.now())
                  .text.find("UID:" + plan.records[0].text(Field::Key)),
              std::string::npos);
    EXPECT_TRUE(
        PlanImport(ExportCalendar(plan.records, lunar, clock.now()).text, records, lunar, clock)
            .records.empty());
    const ImportPlan again = PlanImport(exported.text, records, lunar, clock);
    EXPECT_TRUE(again.records.empty());
    EXPECT_EQ(again.alreadyThere, static_cast<int>(records.size()));
}

// The last version kept a lunar record's meaning in the days of its window (the month, + 12
// for a leap month, and the day): such a record exports as the choice it stands for.
TEST(RoundTrip, MeaningKeptInTheWindowsDaysExportsAsItsChoice) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    const DateValue now = Day(2026, 12, 24);
    const DateValue sixthEighth = quillet::testing::LunarDay(lunar, Day(2026, 1, 1), 6, 8);
    const DateValue eve = quillet::testing::LunarDay(lunar, Day(2026, 6, 1), 12, 29);
    struct Case {
        ScheduleRecord record;
        MadeDays oldDays;
        RecordLunarChoice choice;
        const char* rule;
    } cases[] = {
        {Make("闰月生日", sixthEighth, sixthEighth, "每年", "农"),
         {18, 8},
         {LeapMonthChoice::LeapElseOrdinary},
         "BYMONTHDAY=8;BYMONTH=6L;SKIP=BACKWARD"},
        {Make("短月除夕", eve, eve, "每年", "农"),
         {12, 30},
         {LeapMonthChoice::OrdinaryOnly, MissingDayChoice::LastDay, true},
         "BYMONTHDAY=30;BYMONTH=12;SKIP=BACKWARD"},
    };
    for (Case& c : cases) {
        ScheduleRecord old = c.record;
        old.keepMadeDays(c.oldDays);
        const std::string rule = RuleLine(old, lunar, now);
        EXPECT_NE(rule.find(c.rule), std::string::npos) << rule;
        EXPECT_EQ(rule, RuleLine(WithLunarChoice(c.record, c.choice), lunar, now));
    }
}

TEST(RoundTrip, NewKeysAreUniqueWithinOneImportAndAgainstTheTable) {
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    std::vector<ScheduleRecord> same;
    for (int i = 0; i < 3; ++i) {
        ScheduleRecord r = Make("同名", Day(2026, 1, 1 + i), Day(2026, 1, 1 + i), "", "");
        r.setText(Field::Key, "k" + std::to_string(i));
        same.push_back(r);
    }
    FakeClock clock;
    clock.set(Day(2026, 12, 24));
    const std::string text = ExportCalendar(same, lunar, clock.now()).text;
    std::vector<ScheduleRecord> existing = {Make("同名", Day(2020, 1, 1), Day(2020, 1, 1), "", "")};
    existing[0].setText(Field::Key, MakeRecordKey("同名", clock.tickCount()));
    const ImportPlan plan = PlanImport(text, existing, lunar, clock);
    ASSERT_EQ(plan.records.size(), 3u);
    std::set<std::string> keys = {existing[0].text(Field::Key)};
    for (const auto& r : plan.records) EXPECT_TRUE(keys.insert(r.text(Field::Key)).second);
}

TEST(ApplyImport, AFailedWriteLeavesTheTableAsItWas) {
    ScheduleTable table;
    table.assign({Make("旧", Day(2026, 1, 1), Day(2026, 1, 1), "", ""),
                  Make("旧二", Day(2026, 1, 2), Day(2026, 1, 2), "", "")});
    table.moveTo(1);
    const std::vector<ScheduleRecord> before = table.records();
    const std::vector<ScheduleRecord> added = {
        Make("新", Day(2026, 2, 1), Day(2026, 2, 1), "", "")};
    int writes = 0;
    auto error = ApplyImport(table, added, [&](const ScheduleTable& t) {
        ++writes;
        EXPECT_EQ(t.recordCount(), 3u);
        return std::optional<std::string>("磁盘已满");
    });
    EXPECT_EQ(error, "磁盘已满");
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(table.records(), before);
    EXPECT_EQ(table.recNo(), 1u);

    error = ApplyImport(table, added, [&](const ScheduleTable&) { return std::nullopt; });
    EXPECT_FALSE(error);
    EXPECT_EQ(table.recordCount(), 3u);
    EXPECT_EQ(table.text(Field::Subject), "旧二");
}

}  // namespace
}  // namespace quillet::exchange
