#include "engine/occurrence_query.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "engine/holiday_rules.h"
#include "engine/occurrence.h"
#include "engine/occurrence_exceptions.h"
#include "engine/parts.h"
#include "engine/record_roll.h"

namespace quillet {
namespace {

// Days handled together: each record is advanced over a block of days before the block's days
// are handed out, so the memory held is that of one block's occurrences however long the range.
constexpr int kBlockDays = 16;
// wholist lists at most this many days of a window.
constexpr int32_t kMaxListedDays = 999999;

struct RecordRun {
    uint32_t index = 0;
    bool compiled = false;
    DayWindow window;      // compiled: the window as rolled so far
    int32_t nextRoll = 0;  // compiled: the first day whose roll may change the window
    Window stored;         // otherwise: the window as rolled so far by the record roll itself
    MadeDays days;         // the days the copy's window was made with
};

// ScheduleRecord::madeDays of the views' copy of a record: its kept days while they belong to
// the window, else the window's own (an empty date of the record has a date in the copy).
MadeDays CopiedMadeDays(const ScheduleRecord& r, DateValue start, DateValue end) {
    const auto& kept = r.keptDays();
    if (kept && kept->windowStart == start && kept->windowEnd == end) return kept->days;
    return MadeDays{DecodeDate(start).day, DecodeDate(end).day};
}

RecurrenceFields CopiedRecurrence(const ScheduleRecord& r, MadeDays days) {
    RecurrenceFields fields = RecurrenceOf(r);
    fields.startDay = days.start;
    fields.endDay = days.end;
    return fields;
}

// The exceptions of one record over a block of days, whose lists end with the record's
// occurrences as its rule gives them (from before[k] on): those not there go, a changed one
// is named, and the moved ones are added on the days they fall on.
void ApplyExceptions(const OccurrenceExceptions& ex, const CompiledRecord& c, uint32_t index,
                     DateValue firstDay, int blockDays, const DateValue* moments,
                     const size_t* before, std::vector<std::vector<Occurrence>>& block) {
    for (int k = 0; k < blockDays; ++k) {
        std::vector<Occurrence>& day = block[k];
        size_t kept = before[k];
        for (size_t n = before[k]; n < day.size(); ++n) {
            const OccurrenceFate fate = FateOf(ex, day[n].start);
            if (!fate.shown) continue;
            day[kept] = day[n];
            day[kept++].change = fate.change;
        }
        day.resize(kept);
    }
    const DateValue length = c.startEmpty || c.endEmpty ? 0 : DateOf(c.end) - DateOf(c.start);
    for (const MovedOccurrence& m : MovedOccurrences(ex, length, c.time)) {
        if (m.window.end < firstDay - 1 || m.window.start > firstDay + blockDays) continue;
        for (int k = 0; k < blockDays; ++k) {
            if (wholist(m.window.start, m.window.end, m.time, moments[k]) >= 0)
                block[k].push_back({index, m.window.start, m.window.end, m.change});
        }
    }
}

}  // namespace

bool PassesViewFilters(uint8_t filterClass, const ViewFilters& filters) {
    if (!filters.stopped && (filterClass & kClassStopped)) return false;
    if (!filters.multiDay && (filterClass & kClassMultiDay)) return false;
    if (!filters.singleDay && (filterClass & kClassSingleDay)) return false;
    return true;
}

void QueryOccurrences(const ScheduleTable& schedule, CompiledSchedule& compiled, DateValue first,
                      int dayCount, const LunarYearList& lunar, DateValue now,
                      const ViewFilters& filters, const OccurrenceDayVisitor& visit) {
    QueryCompiledOccurrences(
        compiled.sync(schedule),
        [&schedule](size_t i) -> const ScheduleRecord& { return schedule.record(i); }, first,
        dayCount, lunar, now, filters, visit);
}

void QueryCompiledOccurrences(std::span<const CompiledRecord> forms, const RecordAt& record,
                              DateValue first, int dayCount, const LunarYearList& lunar,
                              DateValue now, const ViewFilters& filters,
                              const OccurrenceDayVisitor& visit) {
    const DateValue firstDay = DateOf(first);
    if (dayCount <= 0 || !std::isfinite(firstDay) || !std::isfinite(now)) return;
    const DateValue emptyDate = DateOf(now) - 365;
    // The compiled roll holds on every day of the range and its warm-up, or on none.
    const bool compiledRange = std::fabs(firstDay) < 1e7 &&
                               IsCompiledTarget(static_cast<int64_t>(firstDay) - 33) &&
                               IsCompiledTarget(static_cast<int64_t>(firstDay) + dayCount);
    const auto firstNumber = compiledRange ? static_cast<int32_t>(firstDay) : 0;

    std::vector<uint32_t> passing;
    passing.reserve(forms.size());
    for (size_t i = 0; i < forms.size(); ++i)
        if (PassesViewFilters(forms[i].filterClass, filters))
            passing.push_back(static_cast<uint32_t>(i));
    std::vector<RecordRun> runs(passing.size());
    // A large table is run in parts of its records, each on a thread of its own: every record
    // is rolled on its own, and a day's records are the parts' lists of the day one after
    // another.
    const size_t parts = PartsFor(runs.size());
    auto startRun = [&](size_t i, RecordRun& run) {
        const CompiledRecord& c = forms[i];
        run.index = static_cast<uint32_t>(i);
        // The compiled form holds the stored dates (an empty one reads as now - 365 days in the
        // views' copy) and, when both are there, the days the window was made with: the record
        // itself is read only for what the form lacks.
        const DateValue start = c.startEmpty ? emptyDate : c.start;
        const DateValue end = c.endEmpty ? emptyDate : c.end;
        run.days = !c.startEmpty && !c.endEmpty ? MadeDays{c.madeStart, c.madeEnd}
                                                : CopiedMadeDays(record(i), start, end);
        // A lunar record's meaning is read from its stored window once and kept through the
        // rolls, as the moves of a stored record keep it.
        run.days = DaysToKeep(c.kind, c.lunarChoice, start, end, run.days, lunar);
        run.compiled = compiledRange && IsCompiledWindowDay(start) && IsCompiledWindowDay(end);
        if (run.compiled) {
            run.window = DayWindow{static_cast<int32_t>(start), static_cast<int32_t>(end)};
            for (const int32_t x : {firstNumber - 33, firstNumber - 1})
                RollCompiled(c, run.window, x, lunar, RollRules::kPlain, run.days);
            run.nextRoll = StableUntil(c, run.window, firstNumber - 1, lunar, run.days) + 1;
        } else {
            run.stored = Window{start, end};
            const RecurrenceFields fields = CopiedRecurrence(record(i), run.days);
            for (const DateValue x : {firstDay - 33, firstDay - 1}) {
                try {
                    if (auto moved = RollWindow(run.stored, fields, x, lunar, RollRules::kPlain))
                        run.stored = *moved;
                } catch (const std::exception&) {
                    // The roll leaves a record whose dates a rule cannot build.
                }
            }
        }
    };
    // The lists of each part's days of a block, and a day's lists of all parts together.
    std::vector<std::vector<std::vector<Occurrence>>> partBlocks(
        parts, std::vector<std::vector<Occurrence>>(kBlockDays));
    std::vector<Occurrence> joined;
    DateValue moments[kBlockDays];
    int blockStart = 0, blockDays = 0;
    int32_t a = 0, b = 0;  // the block's first and last day numbers
    auto startBlock = [&] {
        blockDays = std::min(kBlockDays, dayCount - blockStart);
        for (int k = 0; k < blockDays; ++k) moments[k] = FallsOnMoment(firstDay + blockStart + k);
        a = firstNumber + blockStart;
        b = a + blockDays - 1;
    };
    // The block's days of the runs from..to, into the lists of part.
    // One run's days of the block, appended to the block's lists.
    auto runRecord = [&](RecordRun& run, std::vector<std::vector<Occurrence>>& block) {
        const CompiledRecord& c = forms[run.index];
        {
            if (!run.compiled) {
                const RecurrenceFields fields = CopiedRecurrence(record(run.index), run.days);
                for (int k = 0; k < blockDays; ++k) {
                    try {
                        if (auto moved = RollWindow(run.stored, fields, firstDay + blockStart + k,
                                                    lunar, RollRules::kPlain))
                            run.stored = *moved;
                    } catch (const std::exception&) {
                    }
                    const std::optional<Window> shown = HolidayWindow(c.holidays, run.stored);
                    if (shown && wholist(shown->start, shown->end, c.time, moments[k]) >= 0)
                        block[k].push_back({run.index, shown->start, shown->end});
                }
                return;
            }
            int32_t d = a;
            while (d <= b) {
                if (d >= run.nextRoll) {
                    RollCompiled(c, run.window, d, lunar, RollRules::kPlain, run.days);
                    run.nextRoll = StableUntil(c, run.window, d, lunar, run.days) + 1;
                }
                // The window holds from d to the end of this stretch.
                const int32_t stretchEnd = std::min(b, run.nextRoll - 1);
                DayWindow w = run.window;
                if (c.holidays != HolidayRule::AsUsual) {
                    // The occurrence as the holiday rule has it: skipped, or moved on.
                    const std::optional<Window> shown = HolidayWindow(
                        c.holidays,
                        Window{static_cast<double>(w.start), static_cast<double>(w.end)});
                    if (!shown) {
                        d = stretchEnd + 1;
                        continue;
                    }
                    w = DayWindow{static_cast<int32_t>(shown->start),
                                  static_cast<int32_t>(shown->end)};
                }
                const int32_t last = w.start + std::clamp(w.end - w.start, 0, kMaxListedDays - 1);
                const Occurrence hit{run.index, static_cast<DateValue>(w.start),
                                     static_cast<DateValue>(w.end)};
                if (c.plainTime) {
                    // The falls-on test of a time before 23:59:59: the listed days themselves.
                    for (int32_t day = std::max(d, w.start); day <= std::min(stretchEnd, last);
                         ++day)
                        block[day - a].push_back(hit);
                } else {
                    // 23:59:59 reaches into the next day: the test itself decides there.
                    for (int32_t day = std::max(d, w.start); day <= std::min(stretchEnd, last + 1);
                         ++day) {
                        if (wholist(hit.start, hit.end, c.time, moments[day - a]) >= 0)
                            block[day - a].push_back(hit);
                    }
                }
                d = stretchEnd + 1;
            }
        }
    };
    auto runBlock = [&](size_t part, size_t from, size_t to) {
        std::vector<std::vector<Occurrence>>& block = partBlocks[part];
        for (int k = 0; k < blockDays; ++k) block[k].clear();
        size_t before[kBlockDays];
        for (size_t j = from; j < to; ++j) {
            RecordRun& run = runs[j];
            const CompiledRecord& c = forms[run.index];
            if (c.hasExceptions)
                for (int k = 0; k < blockDays; ++k) before[k] = block[k].size();
            runRecord(run, block);
            if (c.hasExceptions)
                ApplyExceptions(record(run.index).rules().exceptions, c, run.index,
                                firstDay + blockStart, blockDays, moments, before, block);
        }
    };
    auto visitBlock = [&] {
        if (!visit) return;
        for (int k = 0; k < blockDays; ++k) {
            const DateValue day = firstDay + blockStart + k;
            if (parts == 1) {
                visit(day, partBlocks[0][k]);
                continue;
            }
            joined.clear();
            for (const auto& block : partBlocks)
                joined.insert(joined.end(), block[k].begin(), block[k].end());
            visit(day, joined);
        }
    };
    // The runs are started and the first block run in one piece of work, part by part: each
    // piece costs the waking of the threads that work it.
    startBlock();
    InParts(parts, runs.size(), [&](size_t part, size_t from, size_t to) {
        for (size_t j = from; j < to; ++j) startRun(passing[j], runs[j]);
        runBlock(part, from, to);
    });
    visitBlock();
    for (blockStart = kBlockDays; blockStart < dayCount; blockStart += kBlockDays) {
        startBlock();
        InParts(parts, runs.size(), runBlock);
        visitBlock();
    }
}

}  // namespace quillet
