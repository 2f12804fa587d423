#include "data/schedule_record.h"

#include <gtest/gtest.h>

#include "core/helpers.h"

namespace quillet {
namespace {

TEST(ScheduleRecord, KeyIsSubjectSeparatorAndTickCount) {
    EXPECT_EQ(MakeRecordKey("会议", 123456), "会议　－－(123456)");
    EXPECT_EQ(GbByteLength(kKeySeparator), 7u);
    FakeClock clock(0, 42);
    EXPECT_EQ(MakeRecordKey("a", clock), "a　－－(42)");
    // The longest subject with the largest count still fits the key field.
    const std::string subject(80, 'x');
    EXPECT_EQ(GbByteLength(MakeRecordKey(subject, 4294967295u)), 98u);
    EXPECT_LE(98u, InfoOf(Field::Key).width);
    EXPECT_NE(MakeRecordKey("", 0), kNoRecordKey);
}

TEST(ScheduleRecord, PeriodicTest) {
    struct Case {
        const char *yearly, *monthly, *daily, *weekly;
        bool periodic;
    };
    const Case cases[] = {
        {"", "", "", "", false},  {"季", "", "", "", true},  {"", "农", "", "", true},
        {"√", "", "", "", true},  {"农", "", "", "", true},  {"", "√", "", "", true},
        {"", "", "2", "", true},  {"", "", "", "六", true},  {"", "", "", "15", true},
        {"x", "", "", "", false}, {"", "季", "", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPeriodic(c.yearly, c.monthly, c.daily, c.weekly), c.periodic)
            << c.yearly << "|" << c.monthly << "|" << c.daily << "|" << c.weekly;
        ScheduleRecord r;
        r.setText(Field::Yearly, c.yearly);
        r.setText(Field::Monthly, c.monthly);
        r.setText(Field::Daily, c.daily);
        r.setText(Field::Weekly, c.weekly);
        EXPECT_EQ(r.isPeriodic(), c.periodic);
    }
}

TEST(ScheduleRecord, TextsAreCutToTheFieldWidthAtCharacterBoundaries) {
    const std::string ascii79(79, 'a');
    const std::string han40 = [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "日";
        return s;
    }();
    struct Case {
        Field field;
        std::string value, stored;
    };
    const Case cases[] = {
        {Field::Active, "√", "√"},
        {Field::Active, "||", "||"},
        {Field::Active, "√√", "√"},
        {Field::Daily, "99", "99"},
        {Field::Daily, "100", "10"},
        {Field::Subject, han40, han40},             // exactly 80 bytes
        {Field::Subject, han40 + "日", han40},      // 82 bytes
        {Field::Subject, ascii79 + "日", ascii79},  // the cut never splits 日
        {Field::Subject, std::string(76, 'a') + "𠀀", std::string(76, 'a') + "𠀀"},  // 4-byte char
        {Field::Subject, ascii79 + "𠀀", ascii79},
        {Field::Subject, std::string(78, 'a') + "😀b", std::string(78, 'a')},
        {Field::Content, std::string(1001, 'c'), std::string(1000, 'c')},
        {Field::SoundPath, std::string(299, 's') + "声", std::string(299, 's')},
        {Field::Key, std::string(150, 'k') + "x", std::string(150, 'k')},
    };
    for (const Case& c : cases) {
        ScheduleRecord r;
        EXPECT_TRUE(r.setText(c.field, c.value));
        EXPECT_EQ(r.text(c.field), c.stored) << InfoOf(c.field).name << " " << c.value;
        EXPECT_LE(GbByteLength(r.text(c.field)), InfoOf(c.field).width);
    }
}

TEST(ScheduleRecord, DateFieldsReadTextWithEitherSeparatorAndShowDateSep) {
    SetDateSeparators("-");
    ScheduleRecord r;
    EXPECT_TRUE(r.setText(Field::StartDate, "2010/2/14"));
    EXPECT_EQ(r.asText(Field::StartDate), "2010-02-14");
    EXPECT_EQ(r.date(Field::StartDate), EncodeDate(2010, 2, 14));
    EXPECT_TRUE(r.setText(Field::RemindedAt, "2010/02/14 08:05:00"));
    EXPECT_EQ(r.asText(Field::RemindedAt), "2010-02-14 08:05:00");
    EXPECT_TRUE(r.setText(Field::Time, "8:05"));
    EXPECT_EQ(r.asText(Field::Time), "08:05:00");

    SetDateSeparators("/");
    EXPECT_EQ(r.asText(Field::StartDate), "2010/02/14");
    EXPECT_EQ(r.asText(Field::RemindedAt), "2010/02/14 08:05:00");
    SetDateSeparators("-");

    // Unreadable text leaves the field as it was; empty text empties it.
    EXPECT_FALSE(r.setText(Field::StartDate, "2010-02-30"));
    EXPECT_FALSE(r.setText(Field::Time, "25:00"));
    EXPECT_EQ(r.asText(Field::StartDate), "2010-02-14");
    EXPECT_TRUE(r.setText(Field::StartDate, ""));
    EXPECT_TRUE(r.isEmpty(Field::StartDate));
    EXPECT_EQ(r.asText(Field::StartDate), "");
}

TEST(ScheduleRecord, EmptyDatesReadAsTheLooseReadersSay) {
    const DateValue now = EncodeDate(2024, 3, 1) + EncodeTime(9, 30, 0);
    ScheduleRecord r;
    EXPECT_EQ(r.asDate(Field::StartDate, now), EncodeDate(2024, 3, 1) - 365);
    EXPECT_EQ(r.asDate(Field::RemindedAt, now), now - 365);
    EXPECT_FALSE(r.date(Field::EndDate).has_value());
}

TEST(ScheduleRecord, DateValuesAreKeptToTheWholeSecond) {
    ScheduleRecord r;
    const DateValue day = EncodeDate(2024, 3, 1);
    r.setDate(Field::StartDate, day + 0.75);
    EXPECT_EQ(r.date(Field::StartDate), day);
    r.setDate(Field::Time, day + EncodeTime(12, 0, 0, 600));
    EXPECT_EQ(r.asText(Field::Time), "12:00:01");
    EXPECT_LT(*r.date(Field::Time), 1.0);
    r.setDate(Field::RemindedAt, day + EncodeTime(23, 59, 59, 700));
    EXPECT_EQ(r.date(Field::RemindedAt), day + 1);
    r.setDate(Field::Subject, day);  // not a date field
    EXPECT_EQ(r.text(Field::Subject), "");
}

TEST(ScheduleRecord, FieldsByChineseName) {
    for (const FieldInfo& info : kFields) EXPECT_EQ(FieldByName(info.name), info.field);
    EXPECT_FALSE(FieldByName("主题 "));
    EXPECT_FALSE(FieldByName(""));
}

}  // namespace
}  // namespace quillet
