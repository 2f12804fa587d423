#include "data/schedule_table.h"

#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

// A table of subjects "a", "b", "c" with keys "ka", "kb", "kc".
ScheduleTable Abc() {
    ScheduleTable t;
    for (const char* s : {"a", "b", "c"}) {
        t.append();
        t.setText(Field::Subject, s);
        t.setText(Field::Key, std::string("k") + s);
        t.post();
    }
    return t;
}

std::string Subjects(ScheduleTable& t) {
    std::string out;
    const auto mark = t.bookmark();
    for (t.first(); !t.eof(); t.next()) out += t.text(Field::Subject);
    t.gotoBookmark(mark);
    return out;
}

TEST(ScheduleTable, WalkInStoredOrder) {
    ScheduleTable t = Abc();
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(t.recNo(), 2u);  // the last appended record is current
    EXPECT_EQ(Subjects(t), "abc");
    EXPECT_EQ(t.recNo(), 2u);  // restored from the bookmark

    t.first();
    EXPECT_FALSE(t.eof());
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.text(Field::Subject), "a");
    t.last();
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.text(Field::Subject), "c");  // still on the last record

    ScheduleTable empty;
    empty.first();
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recNo(), ScheduleTable::kNoRecord);
    EXPECT_EQ(empty.text(Field::Subject), "");
    EXPECT_FALSE(empty.setText(Field::Subject, "x"));
}

TEST(ScheduleTable, LocateByExactKey) {
    ScheduleTable t = Abc();
    EXPECT_TRUE(t.locate("kb"));
    EXPECT_EQ(t.text(Field::Subject), "b");
    EXPECT_FALSE(t.locate("k"));
    EXPECT_FALSE(t.locate("KB"));
    EXPECT_FALSE(t.locate(kNoRecordKey));
    EXPECT_EQ(t.text(Field::Subject), "b");  // a failed locate does not move
}

TEST(ScheduleTable, BookmarksFollowTheRecordAcrossDeletes) {
    ScheduleTable t = Abc();
    t.locate("kc");
    const auto c = t.bookmark();
    t.locate("ka");
    const auto a = t.bookmark();
    t.deleteRecord();
    EXPECT_EQ(t.text(Field::Subject), "b");  // the next record becomes current
    EXPECT_FALSE(t.gotoBookmark(a));
    EXPECT_TRUE(t.gotoBookmark(c));
    EXPECT_EQ(t.text(Field::Subject), "c");
    t.deleteRecord();
    EXPECT_EQ(t.text(Field::Subject), "b");  // the last was deleted: the new last
    t.deleteRecord();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
}

TEST(ScheduleTable, AppendEditPostCancel) {
    ScheduleTable t = Abc();
    t.locate("kb");
    t.append();
    EXPECT_EQ(t.state(), ScheduleTable::State::Insert);
    t.setText(Field::Subject, "d");
    EXPECT_EQ(t.text(Field::Subject), "d");
    t.cancel();
    EXPECT_EQ(t.recordCount(), 3u);
    EXPECT_EQ(t.text(Field::Subject), "b");  // back where it was

    t.edit();
    t.setText(Field::Subject, "B");
    t.cancel();
    EXPECT_EQ(t.text(Field::Subject), "b");
    t.edit();
    t.setText("主题", "B");
    t.post();
    EXPECT_EQ(Subjects(t), "aBc");

    // Moving away from an edit stores it, as a walk does.
    t.edit();
    t.setText(Field::Subject, "bb");
    t.first();
    EXPECT_EQ(t.state(), ScheduleTable::State::Browse);
    EXPECT_EQ(Subjects(t), "abbc");

    // In Browse a write goes straight to the stored record.
    t.setText(Field::Subject, "A");
    EXPECT_EQ(t.record(0).text(Field::Subject), "A");

    // Deleting during an append drops only the new record.
    t.append();
    t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 3u);
}

TEST(ScheduleTable, FieldsByChineseName) {
    SetDateSeparators("-");
    const DateValue now = EncodeDate(2024, 3, 1);
    ScheduleTable t = Abc();
    EXPECT_TRUE(t.setText("开始日期", "2024/01/05"));
    EXPECT_EQ(t.asText("开始日期"), "2024-01-05");
    EXPECT_EQ(t.asDate("开始日期", now), EncodeDate(2024, 1, 5));
    EXPECT_EQ(t.asDate("结束日期", now), now - 365);
    EXPECT_TRUE(t.setDate("时间", EncodeTime(12, 0, 0)));
    EXPECT_EQ(t.asText("时间"), "12:00:00");
    EXPECT_EQ(t.asText("标记"), "kc");
    EXPECT_FALSE(t.setText("无此字段", "x"));
    EXPECT_EQ(t.asText("无此字段"), "");
    EXPECT_FALSE(t.setDate("主题", now));
}

TEST(ScheduleTable, ListenersFollowChangesAndSuspendedStretchesReportOnce) {
    ScheduleTable t = Abc();
    std::vector<std::pair<TableChange, size_t>> seen;
    const int id = t.subscribe([&](TableChange c, size_t i) { seen.emplace_back(c, i); });

    t.first();
    t.setText(Field::Subject, "x");
    t.append();
    t.post();
    t.deleteRecord();
    using P = std::pair<TableChange, size_t>;
    const std::vector<P> expected = {
        {TableChange::Moved, 0}, {TableChange::Changed, 0}, {TableChange::Inserted, 3},
        {TableChange::Moved, 3}, {TableChange::Deleted, 3}, {TableChange::Moved, 2},
    };
    EXPECT_EQ(seen, expected);

    // A stretch that only wrote records reports each of them once, in order; one that added or
    // deleted records reports a Reset; past a few hundred records, one ChangedAll.
    seen.clear();
    {
        ControlsSuspended quiet(t);
        for (t.first(); !t.eof(); t.next()) t.setText(Field::Active, "√");
        t.moveTo(0);
        t.setText(Field::Subject, "again");
        t.moveTo(2);
    }
    EXPECT_EQ(seen, (std::vector<P>{{TableChange::Changed, 0},
                                    {TableChange::Changed, 1},
                                    {TableChange::Changed, 2},
                                    {TableChange::Moved, 2}}));
    seen.clear();
    {
        ControlsSuspended quiet(t);
        t.setText(Field::Subject, "y");
        t.append();
        t.post();
    }
    EXPECT_EQ(seen, (std::vector<P>{{TableChange::Reset, 0}, {TableChange::Moved, 3}}));
    seen.clear();
    {
        ControlsSuspended quiet(t);
        for (int k = 0; k < 300; ++k) {
            t.append();
            t.post();
        }
    }
    {
        ControlsSuspended quiet(t);
        for (t.first(); !t.eof(); t.next()) t.setText(Field::Active, "√");
    }
    EXPECT_EQ(seen, (std::vector<P>{{TableChange::Reset, 0},
                                    {TableChange::Moved, 303},
                                    {TableChange::ChangedAll, 0},
                                    {TableChange::Moved, 303}}));

    seen.clear();
    { ControlsSuspended quiet(t); }  // nothing happened: nothing to report
    EXPECT_TRUE(seen.empty());

    t.unsubscribe(id);
    t.first();
    EXPECT_TRUE(seen.empty());
}

TEST(ScheduleTable, Copyto3CopiesEveryRecordAndKeepsThePosition) {
    SetDateSeparators("-");
    const DateValue now = EncodeDate(2024, 3, 1) + 0.5;
    ScheduleTable schedule = Abc();
    schedule.locate("ka");
    schedule.setText(Field::RemindedAt, "2010/02/14 08:05:00");
    schedule.setText(Field::StartDate, "2024-02-01");
    schedule.setText(Field::EndDate, "2024-02-03");
    schedule.setText(Field::Content, "第一行\r\n【紧急】");
    schedule.locate("kb");

    DisplayTable display;
    display.append();
    display.setText(Field::Subject, "old");
    display.post();

    copyto3(schedule, display, now);
    EXPECT_EQ(schedule.text(Field::Key), "kb");
    ASSERT_EQ(display.recordCount(), 3u);
    EXPECT_EQ(Subjects(display), "abc");
    display.first();
    EXPECT_EQ(display.asText(Field::RemindedAt), "2010-02-14 08:05:00");
    EXPECT_EQ(display.asText(Field::EndDate), "2024-02-03");
    EXPECT_EQ(display.text(Field::Content), "第一行\r\n【紧急】");
    // An empty date arrives as what the loose reader makes of it.
    display.next();
    EXPECT_EQ(display.date(Field::StartDate), EncodeDate(2024, 3, 1) - 365);
    EXPECT_TRUE(display.current().isEmpty(Field::RemindedAt));

    // The copy is independent of the user's records.
    display.setText(Field::Subject, "changed");
    EXPECT_EQ(schedule.record(1).text(Field::Subject), "b");
}

}  // namespace
}  // namespace quillet
