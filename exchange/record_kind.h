// What kind of recurrence a record has, read from its four recurrence fields and the
// n-th-weekday tag the way the roll reads them, so that export and import speak of the same
// kinds. A record whose fields several rules would read (only from an older or hand-edited
// file) has the kind of the first of them, the one the roll reads it by.
#pragma once

#include <string>
#include <variant>

#include "data/schedule_record.h"

namespace quillet::exchange {

enum class Kind {
    OneOff,
    Daily,         // 每天 √
    EveryNDays,    // 每天 2..99
    Weekly,        // 每周: one weekday or a day set
    NthWeekday,    // 每周 one weekday with the tag 【MM月第N个】
    Monthly,       // 每月 √
    Quarterly,     // 每年 季
    Yearly,        // 每年 √
    LunarMonthly,  // 每月 农
    LunarYearly,   // 每年 农
};

struct RecordKind {
    Kind kind = Kind::OneOff;
    int interval = 1;       // EveryNDays: N
    unsigned weekdays = 0;  // Weekly: bits 1..7, 1 = Sunday; NthWeekday: the one weekday's bit
    int tagMonth = 0;       // NthWeekday: 0 = every month, else 1..12
    int ordinal = 0;        // NthWeekday: 0..9
};

// The kind, or why the record has none we can name (a text of the user interface).
std::variant<RecordKind, std::string> KindOf(const ScheduleRecord& record);

// Texts of the kind for messages and tests ("每月", "农历每年" ...).
std::string KindName(Kind kind);

}  // namespace quillet::exchange
