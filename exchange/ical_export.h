// Export of the schedule as iCalendar (RFC 5545): one VEVENT per record with its window, time
// and a VALARM that reminds on every day of the window, the key as UID (or the UID of the event
// a record was imported from), the recurrence as an RRULE (lunar ones as RFC 7529
// RSCALE=CHINESE rules) and the states and paths that other calendars have no place for in
// X-QUILLET- properties. Written through libical.
#pragma once

#include <string>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "data/schedule_record.h"

namespace quillet::exchange {

// Our own properties, read back by the import.
namespace xprop {
inline constexpr const char* kActive = "X-QUILLET-ACTIVE";       // "||" paused, "▉" expired
inline constexpr const char* kExact = "X-QUILLET-EXACT";         // "TRUE": 当时 √
inline constexpr const char* kSound = "X-QUILLET-SOUND";         // 声音地址
inline constexpr const char* kReminded = "X-QUILLET-REMINDED";   // 已提醒日期时间
inline constexpr const char* kMadeDays = "X-QUILLET-MADE-DAYS";  // "start,end" days of month
// The RRULE of a lunar record where a calendar server refuses RSCALE rules: the event is then
// sent without an RRULE and the rule travels here (read back by the import like an RRULE).
inline constexpr const char* kRule = "X-QUILLET-RRULE";
// 法定工作日 ("CN": the official working days of China) and the holiday rule ("SKIP" 节假日不提醒,
// "NEXT-WORKDAY" 顺延到下一个工作日). The EXDATE and RDATE beside them are the days our
// arrangements give; the import computes them anew from its own.
inline constexpr const char* kWorkday = "X-QUILLET-WORKDAY";
inline constexpr const char* kHolidays = "X-QUILLET-HOLIDAYS";
}  // namespace xprop

struct NotExported {
    std::string key;
    std::string subject;
    std::string reason;
};

struct ExportResult {
    std::string text;  // the whole VCALENDAR, CR LF line ends
    int exported = 0;
    std::vector<NotExported> skipped;
};

// The rule of a record as an RRULE value (empty for a one-off record) and the window its
// first occurrence from its stored window on has. Exposed for the tests' comparison.
struct ExportedRule {
    std::string rrule;
    DateValue start = 0;  // the window found
    DateValue end = 0;
    bool endAnchored = false;  // the lunar kinds: the event is the window's last day
    // The rule gives every day of the window, each a one-day event: a monthly window past the
    // 28th, whose length changes from month to month.
    bool everyDay = false;
    // Days beside the rule (RDATEs at the record's time): those the rule cannot say.
    std::vector<DateValue> extraDays;
};
// The March 1sts of leap years after start up to the end of the last year listed: the days
// the "0th" weekday of every month has beside its rule (every other month's first).
std::vector<DateValue> LeapMarchFirstsAfter(DateValue start);

// Nothing (with reason set) when the record cannot be written as an event.
std::optional<ExportedRule> RuleOfRecord(const ScheduleRecord& record, const LunarYearList& lunar,
                                         DateValue now, std::string& reason);

// The text of a lunar record's event (as ExportCalendar writes it) and, before its END:VEVENT,
// an RDATE with every later day our agenda gives it from a month before now up to `until` (the
// first is DTSTART): for
// the form in which the rule travels in kRule, so that calendars that cannot read it still
// show the right days. The text unchanged for the other kinds.
std::string WithOccurrenceDates(const std::string& eventText, const ScheduleRecord& record,
                                const LunarYearList& lunar, DateValue now, DateValue until);

// now: the local moment of the export (DTSTAMP, and what an empty date reads as).
ExportResult ExportCalendar(const std::vector<ScheduleRecord>& records, const LunarYearList& lunar,
                            DateValue now);

}  // namespace quillet::exchange
