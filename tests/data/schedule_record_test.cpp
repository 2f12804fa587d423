#include "data/schedule_record.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/helpers.h"
#include "data/short_texts.h"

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

// A record keeps its one-character fields as shared numbers and its rare texts apart: copies
// and assignments still hold every field of their own.
TEST(ScheduleRecord, CopiesHoldEveryFieldOfTheirOwn) {
    ScheduleRecord full;
    full.setText(Field::Active, "||");
    full.setText(Field::Subject, "季度总结会议");
    full.setText(Field::Content, "【紧急】带上报表");
    full.setText(Field::Exact, "√");
    full.setText(Field::Yearly, "x");
    full.setText(Field::Monthly, "农");
    full.setText(Field::Daily, "12");
    full.setText(Field::Weekly, "六");
    full.setText(Field::SoundPath, "/声音/铃.wav");
    full.setText(Field::Key, MakeRecordKey("季度总结会议", 7u));
    full.setDate(Field::StartDate, EncodeDate(2024, 1, 31));
    full.setDate(Field::EndDate, EncodeDate(2024, 2, 29));
    full.keepMadeDays(MadeDays{31, 31});
    full.keepUnreadableTime("二十五点");
    full.setImportedUid("uid-1@example");

    ScheduleRecord plain;
    plain.setText(Field::Subject, "无声");
    for (ScheduleRecord target : {ScheduleRecord{}, plain, full}) {
        ScheduleRecord copy(full);
        target = full;
        for (const ScheduleRecord* r : {&copy, &target}) {
            EXPECT_EQ(*r, full);
            for (const FieldInfo& info : kFields)
                EXPECT_EQ(r->text(info.field), full.text(info.field)) << info.name;
            EXPECT_EQ(r->importedUid(), "uid-1@example");
            EXPECT_EQ(r->madeDays(), (MadeDays{31, 31}));
            EXPECT_TRUE(r->timeUnreadable());
        }
        target.setText(Field::SoundPath, "");
        target.setText(Field::Weekly, "日");
        target.setImportedUid("");
        target.setDate(Field::Time, EncodeTime(8, 0, 0));
        EXPECT_EQ(full.text(Field::SoundPath), "/声音/铃.wav");
        EXPECT_EQ(full.text(Field::Weekly), "六");
        EXPECT_EQ(full.importedUid(), "uid-1@example");
        EXPECT_EQ(full.text(Field::Time), "二十五点");
        EXPECT_FALSE(target.timeUnreadable());
        const ScheduleRecord moved(std::move(copy));
        EXPECT_EQ(moved, full);
        EXPECT_EQ(moved.text(Field::SoundPath), "/声音/铃.wav");
    }
    plain = plain;  // assigned to itself
    EXPECT_EQ(plain.text(Field::Subject), "无声");
}

// Records are made on several threads at once (a large table's work in parts): every thread
// gets the same number for the same text, and each number reads back its text.
TEST(ShortTexts, NumbersAreOneTextEachAcrossThreads) {
    std::vector<std::string> values;
    for (int i = 0; i < 600; ++i) values.push_back("t" + std::to_string(i));
    std::vector<std::vector<uint32_t>> seen(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&values, &codes = seen[t], t] {
            for (size_t i = 0; i < values.size(); ++i)
                codes.push_back(ShortTexts::Intern(values[(i * 7 + t * 13) % values.size()]));
        });
    for (std::thread& th : threads) th.join();
    for (size_t t = 0; t < seen.size(); ++t) {
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string& value = values[(i * 7 + t * 13) % values.size()];
            EXPECT_EQ(seen[t][i], ShortTexts::Intern(value));
            EXPECT_EQ(ShortTexts::Text(seen[t][i]), value);
        }
    }
    EXPECT_EQ(ShortTexts::Intern(""), 0u);
    EXPECT_EQ(ShortTexts::Text(0), "");
    EXPECT_EQ(ShortTexts::Text(ShortTexts::Intern(kActiveOn)), kActiveOn);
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
