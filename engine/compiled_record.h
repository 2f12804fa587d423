// The compiled form of a record: what the roll and the views' tests read of it, decoded once
// into numbers (the rule that applies, N, the weekday set as bits, the n-th-weekday tag, the
// filter class, the kind of time), and the roll itself on whole day numbers. The query of the
// views and the scan use it so that no text is read on the per-day path.
//
// The record roll of occurrence.h stays the definition: a compiled roll gives exactly its
// result (tested against it on random records), and a record that the compiled form does not
// cover (dates far outside the calendar) is rolled by it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "data/schedule_table.h"
#include "engine/occurrence.h"

namespace quillet {

// The rule of the record roll that reads a record (RuleOf).
using RuleKind = RollRule;

// Filter classes, as PassesViewFilters reads them.
inline constexpr uint8_t kClassStopped = 1;    // 激活 empty
inline constexpr uint8_t kClassMultiDay = 2;   // governed by "多日循环"
inline constexpr uint8_t kClassSingleDay = 4;  // governed by "单日" (每天 "√")

struct CompiledRecord {
    RuleKind kind = RuleKind::kNone;
    uint8_t n = 0;         // every N days: N; n-th weekday: the ordinal
    uint8_t weekdays = 0;  // plain weekly: bits 1..7, 1 = Sunday
    int8_t tagMonth = 0;   // n-th weekday: 0 (every month) or 1..12
    uint8_t filterClass = 0;
    // The time of day in whole seconds up to 23:59:58: the record falls on exactly the days of
    // its window. Otherwise (23:59:59, which also reaches the next day, or a time that is not
    // whole seconds) the falls-on test itself is asked.
    bool plainTime = false;
    bool startEmpty = false;  // 开始日期 / 结束日期 empty: read as now - 365 days by the views
    bool endEmpty = false;
    DateValue time = 0;         // TimeOfRecord
    DateValue wholistTime = 0;  // WholistTimeOfDay(time): what the scan's window tests ask with
    // The exact-time rule's number of the time text (ClockNumber of NormalizeClockText), or
    // nothing when the text does not convert.
    std::optional<int> clockNumber;
    // The stored values the scan reads: 激活 as one of three states, the kinds of record and
    // the dates (start, end and the last reminder, when not empty).
    enum class Active : uint8_t { kOther, kOn, kExpired };
    Active active = Active::kOther;
    bool paused = false;  // 激活 "||"
    bool periodic = false;
    bool exact = false;
    bool timeUnreadable = false;
    bool remindedEmpty = true;
    // ScheduleRecord::madeDays of the stored record, for the rules that build the window
    // from its months.
    uint8_t madeStart = 0;
    uint8_t madeEnd = 0;
    // A lunar record's choices (the defaults until the record keeps its own).
    LunarChoice lunarChoice{};
    // The record has exceptions (skipped, moved or changed occurrences, an end of the series):
    // the query and the scan read them from the record (occurrence_exceptions.h).
    bool hasExceptions = false;
    // The holiday rule, and 法定工作日 for a weekly record (holiday_rules.h).
    HolidayRule holidays = HolidayRule::AsUsual;
    bool workdays = false;
    DateValue start = 0;
    DateValue end = 0;
    DateValue reminded = 0;

    friend bool operator==(const CompiledRecord&, const CompiledRecord&) = default;
};

CompiledRecord CompileRecord(const ScheduleRecord& record);

// The compiled forms of a table's records, made again only for records whose change stamp
// moved since the last sync.
class CompiledSchedule {
  public:
    const std::vector<CompiledRecord>& sync(const ScheduleTable& table);
    const std::vector<CompiledRecord>& records() const { return records_; }

    // Answers about the record at index as last synced that hold for one day of the roll,
    // kept for the day asked last: a scan tick asks the same day for every record again and
    // again, and a record's answer changes only with the record (or the day, the rules, the
    // lunar list asked or the date separator, with which the n-th weekday's parking day is
    // read). The slot holds -1 (not known yet), or what the caller put there.
    enum class DayQuestion : uint8_t { kRollStays, kNoLookBack };
    int8_t& dayAnswer(DayQuestion question, size_t index, int64_t day, const LunarYearList& lunar,
                      RollRules rules);
    // CompiledRollStays of the record at index, through its day answer.
    bool rollStays(size_t index, int64_t x, const LunarYearList& lunar, RollRules rules);

  private:
    struct DayAnswers {
        int64_t day = INT64_MIN;
        RollRules rules = RollRules::kPlain;
        const LunarYearList* lunar = nullptr;
        uint64_t holidays = 0;  // the version of the arrangements asked
        char sep = 0;
        std::vector<int8_t> answers;
    };

    std::vector<CompiledRecord> records_;
    std::vector<uint64_t> stamps_;  // the table's change stamps of the records compiled
    uint64_t seen_ = 0;             // the table's lastChange at the last sync
    DayAnswers dayAnswers_[2];      // by DayQuestion
};

// One cache for the program's own table, shared by the scan and the views: both work on the
// ScheduleTable, and the change stamps tell it what changed between them.
CompiledSchedule& SharedCompiledSchedule();

// --- the roll on day numbers ------------------------------------------------------------------

// Day numbers (days since 1899-12-30) for which the compiled roll holds: years 3 to 9997 for
// the target, 2 to 9998 for a window, so that no rule reaches outside years 1 to 9999.
bool IsCompiledTarget(int64_t day);
bool IsCompiledWindowDay(DateValue day);

struct DayWindow {
    int32_t start = 0;
    int32_t end = 0;
    friend bool operator==(const DayWindow&, const DayWindow&) = default;
};

enum class RollOutcome : uint8_t {
    kStay,  // the record is left as it is
    kMove,  // moved (a parked record also when it already stood on its parking day)
    kFail,  // the rule cannot build its dates: the roll leaves the record and counts it
};

// The record roll of a compiled record with window w to day x, both in the
// compiled range: the same outcome and window as RollWindow.
// days: the days the window was made with (ScheduleRecord::madeDays; 0 takes the window's); for
// a lunar record, the lunar month and day it means (lunar_rules.h), kept through its moves.
RollOutcome RollCompiled(const CompiledRecord& c, DayWindow& w, int32_t x,
                         const LunarYearList& lunar, RollRules rules, MadeDays days);

// Whether the compiled roll of the stored record to day x is the record roll's (both dates in
// the compiled range, x in it).
bool CompiledRollReaches(const CompiledRecord& c, int64_t x);

// Whether the record roll to day x leaves the stored record as it is, known from its compiled
// form alone; false when a move, a failure or a record outside the compiled form's reach.
bool CompiledRollStays(const CompiledRecord& c, int64_t x, const LunarYearList& lunar,
                       RollRules rules);

// The last day y >= x up to which the views' rolls (kPlain) at x + 1 ... y leave the window w
// where it is; x when that is not known. Used after a roll at x with the same days.
int32_t StableUntil(const CompiledRecord& c, DayWindow w, int32_t x, const LunarYearList& lunar,
                    MadeDays days);

// The days to keep with a record's window through its moves: for a lunar record the lunar month
// and day it means (LunarMadeDaysOf of its window), else the days as given.
MadeDays DaysToKeep(RuleKind kind, LunarChoice choice, DateValue start, DateValue end,
                    MadeDays days, const LunarYearList& lunar);
// DaysToKeep of a compiled record's stored window and made days.
MadeDays StoredDaysToKeep(const CompiledRecord& c, const LunarYearList& lunar);

}  // namespace quillet
