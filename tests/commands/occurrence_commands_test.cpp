// The commands on one occurrence of a recurring record: skip this one, end the series from
// here, change only this one, skip the next one, and the editor's list of exceptions; each
// leaves a record gone since, or one that does not recur, alone.
#include "commands/occurrence_commands.h"

#include <gtest/gtest.h>

#include "core/helpers.h"
#include "engine/view_protocol.h"

namespace quillet::editor {
namespace {

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

struct Fixture {
    ScheduleTable table;

    Fixture() {
        for (const char* weekly : {"一", ""}) {
            table.append();
            table.setText(Field::Active, "√");
            table.setText(Field::Subject, *weekly ? "周会" : "一次");
            table.setDate(Field::StartDate, D(2027, 1, 4));
            table.setDate(Field::EndDate, D(2027, 1, 4));
            table.setDate(Field::Time, EncodeTime(9, 0, 0));
            table.setText(Field::Weekly, weekly);
            table.setText(Field::Key, *weekly ? "周会key" : "一次key");
            table.post();
        }
    }
    const OccurrenceExceptions& ex() const { return table.record(0).rules().exceptions; }
    // The weekly record's rows in January, as the views' query gives them.
    std::vector<std::string> january() {
        std::vector<std::string> days;
        for (const AgendaRow& r :
             CollectAgenda(table, D(2027, 1, 1), 31, LunarYearList::BuiltIn(), D(2027, 1, 4)))
            if (r.key == "周会key") days.push_back(r.start + " " + r.displaySubject + " " + r.time);
        return days;
    }
};

TEST(OccurrenceCommands, SkipChangeAndEndAreFollowedByTheViews) {
    Fixture f;
    ASSERT_TRUE(SkipOccurrence(f.table, {"周会key", D(2027, 1, 11)}));
    OccurrenceChange c;
    c.newDay = D(2027, 1, 20);
    c.newTime = EncodeTime(14, 30, 0);
    c.subject = "改到周三";
    c.content = f.table.record(0).text(Field::Content);  // as it is: no change
    ASSERT_TRUE(ChangeOccurrence(f.table, {"周会key", D(2027, 1, 18)}, c));
    EXPECT_EQ(f.january(),
              (std::vector<std::string>{"2027-01-04 周会 09:00:00", "2027-01-20 改到周三 14:30:00",
                                        "2027-01-25 周会 09:00:00"}));
    ASSERT_EQ(f.ex().changes.size(), 2u);
    EXPECT_FALSE(f.ex().changes[1].content);
    // A change back to the record's own values removes the change.
    OccurrenceChange same;
    same.newDay = D(2027, 1, 18);
    same.newTime = EncodeTime(9, 0, 0);
    same.subject = "周会";
    ASSERT_TRUE(ChangeOccurrence(f.table, {"周会key", D(2027, 1, 18)}, same));
    EXPECT_EQ(f.ex().changes.size(), 1u);

    // The end from the 25th: the changes after it go with it.
    ASSERT_TRUE(SkipOccurrence(f.table, {"周会key", D(2027, 2, 1)}));
    ASSERT_TRUE(EndSeriesFrom(f.table, {"周会key", D(2027, 1, 25)}));
    EXPECT_EQ(f.ex().lastDay, D(2027, 1, 24));
    EXPECT_EQ(f.ex().changes.size(), 1u);
    EXPECT_EQ(f.january(),
              (std::vector<std::string>{"2027-01-04 周会 09:00:00", "2027-01-18 周会 09:00:00"}));
    EXPECT_FALSE(EndSeriesFrom(f.table, {"周会key", D(2027, 1, 25)})) << "ended there already";

    // The editor's list, and a removal from it.
    EXPECT_EQ(ExceptionLines(f.ex()),
              (std::vector<std::string>{"2027-01-11 这一次不提醒", "2027-01-24 以后不再重复"}));
    ASSERT_TRUE(RemoveException(f.table, "周会key", 1));
    ASSERT_TRUE(RemoveException(f.table, "周会key", 0));
    EXPECT_TRUE(f.ex().empty());
    EXPECT_FALSE(RemoveException(f.table, "周会key", 0));
}

TEST(OccurrenceCommands, GoneOrOneOffRecordsChangeNothing) {
    Fixture f;
    const auto before = f.table.records();
    EXPECT_FALSE(SkipOccurrence(f.table, {"没有了", D(2027, 1, 11)}));
    EXPECT_FALSE(SkipOccurrence(f.table, {"一次key", D(2027, 1, 4)}));
    EXPECT_FALSE(EndSeriesFrom(f.table, {"一次key", D(2027, 1, 4)}));
    EXPECT_FALSE(ChangeOccurrence(f.table, {"一次key", D(2027, 1, 4)}, {}));
    EXPECT_FALSE(IsRecurringOccurrence(f.table, {"一次key", D(2027, 1, 4)}));
    EXPECT_TRUE(IsRecurringOccurrence(f.table, {"周会key", D(2027, 1, 4)}));
    EXPECT_EQ(
        SkipNextOccurrence(f.table, "一次key", D(2027, 1, 4), LunarYearList::BuiltIn()).message,
        "这个日程不重复，没有下一次可以跳过。");
    EXPECT_EQ(f.table.records(), before);
}

TEST(OccurrenceCommands, SkipNextTakesTheOccurrenceAfterTheOneOfToday) {
    Fixture f;
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    // On Monday the 4th (the occurrence reminded), the next is the 11th; then the 18th.
    EXPECT_EQ(SkipNextOccurrence(f.table, "周会key", D(2027, 1, 4) + 0.4, lunar).day,
              D(2027, 1, 11));
    EXPECT_EQ(SkipNextOccurrence(f.table, "周会key", D(2027, 1, 4) + 0.4, lunar).day,
              D(2027, 1, 18));
    // From a day without one, the next from that day on; a moved one by its own day.
    OccurrenceChange moved;
    moved.newDay = D(2027, 1, 27);
    ASSERT_TRUE(ChangeOccurrence(f.table, {"周会key", D(2027, 1, 25)}, moved));
    EXPECT_EQ(SkipNextOccurrence(f.table, "周会key", D(2027, 1, 20) + 0.4, lunar).day,
              D(2027, 1, 25));
    EXPECT_EQ(f.january(), (std::vector<std::string>{"2027-01-04 周会 09:00:00"}));
    // An ended series has no next one.
    ASSERT_TRUE(EndSeriesFrom(f.table, {"周会key", D(2027, 2, 1)}));
    const SkipNextResult none = SkipNextOccurrence(f.table, "周会key", D(2027, 1, 28), lunar);
    EXPECT_FALSE(none.day);
    EXPECT_EQ(none.message, "这个日程在十年内没有下一次。");
}

}  // namespace
}  // namespace quillet::editor
