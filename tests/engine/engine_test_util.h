// Small helpers shared by the engine tests: dates from texts.
#pragma once

#include <stdexcept>
#include <string>

#include "core/date_text.h"

namespace quillet::test {

// "2010-02-14" as a date; a typo in a test fails loudly.
inline DateValue D(const std::string& text) {
    const auto v = BaseStrToDate(text);
    if (!v) throw std::invalid_argument("bad test date " + text);
    return *v;
}

// "2010-02-14 08:05:00" as a date-time.
inline DateValue DT(const std::string& text) {
    const auto v = BaseStrToDateTime(text);
    if (!v) throw std::invalid_argument("bad test date-time " + text);
    return *v;
}

}  // namespace quillet::test

#include <initializer_list>
#include <vector>

#include "data/schedule_table.h"

namespace quillet::test {

// A record from field texts, as the editor would write it: 激活 "√" and 时间 12:00:00 unless
// given; 标记 from the subject and a running number.
struct Rec {
    std::string active = "√";
    std::string subject = "事";
    std::string content;
    std::string start;
    std::string end;  // empty: the start date
    std::string time = "12:00:00";
    std::string exact;
    std::string yearly;
    std::string monthly;
    std::string daily;
    std::string weekly;
    std::string sound;
    std::string reminded;
    std::string key;  // empty: made from the subject
};

inline ScheduleRecord Make(const Rec& r) {
    static int serial = 1000;
    ScheduleRecord rec;
    rec.setText(Field::Active, r.active);
    rec.setText(Field::Subject, r.subject);
    rec.setText(Field::Content, r.content);
    rec.setText(Field::StartDate, r.start);
    rec.setText(Field::EndDate, r.end.empty() ? r.start : r.end);
    rec.setText(Field::Time, r.time);
    rec.setText(Field::Exact, r.exact);
    rec.setText(Field::Yearly, r.yearly);
    rec.setText(Field::Monthly, r.monthly);
    rec.setText(Field::Daily, r.daily);
    rec.setText(Field::Weekly, r.weekly);
    rec.setText(Field::SoundPath, r.sound);
    rec.setText(Field::RemindedAt, r.reminded);
    rec.setText(Field::Key, r.key.empty() ? MakeRecordKey(r.subject, ++serial) : r.key);
    return rec;
}

inline ScheduleTable Table(std::initializer_list<Rec> recs) {
    std::vector<ScheduleRecord> records;
    for (const Rec& r : recs) records.push_back(Make(r));
    ScheduleTable table;
    table.assign(std::move(records));
    return table;
}

inline std::string Text(const ScheduleTable& t, size_t i, Field f) {
    return t.record(i).asText(f);
}

}  // namespace quillet::test
