// Records for the alert tests: a Tuesday of March 2026 and a record appended with the fields
// an alert reads.
#pragma once

#include <cstdint>
#include <string>

#include "core/helpers.h"
#include "data/schedule_table.h"

namespace quillet::test {

// 2026-03-10 (a Tuesday) at the given time.
inline DateValue At(int h, int m, int s = 0, int day = 10) {
    return EncodeDate(2026, 3, day) + EncodeTime(h, m, s);
}

struct RecordSpec {
    std::string subject;
    std::string content;
    DateValue start = EncodeDate(2026, 3, 10);
    DateValue end = EncodeDate(2026, 3, 10);
    DateValue time = EncodeTime(9, 0, 0);
    std::string sound;
    std::string weekly;
    std::string active = "√";
};

inline std::string AddRecord(ScheduleTable& table, const RecordSpec& spec, uint32_t tick) {
    table.append();
    table.setText(Field::Active, spec.active);
    table.setText(Field::Subject, spec.subject);
    table.setText(Field::Content, spec.content);
    table.setDate(Field::StartDate, spec.start);
    table.setDate(Field::EndDate, spec.end);
    table.setDate(Field::Time, spec.time);
    table.setText(Field::Weekly, spec.weekly);
    table.setText(Field::SoundPath, spec.sound);
    const std::string key = MakeRecordKey(spec.subject, tick);
    table.setText(Field::Key, key);
    table.post();
    return key;
}

}  // namespace quillet::test
