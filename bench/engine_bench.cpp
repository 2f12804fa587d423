// The engine's costs: one scan tick (roll of every record and due scan, without the file
// write) over mixed tables, one month page's view protocol, and wholist computed against the
// listing it is defined by.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "data/schedule_table.h"
#include "data/table_files.h"
#include "engine/compiled_record.h"
#include "engine/occurrence.h"
#include "engine/occurrence_query.h"
#include "engine/reminder_scan.h"
#include "engine/view_protocol.h"

namespace quillet {
namespace {

DateValue Day(const char* text) {
    return *BaseStrToDate(text);
}

// A table of mixed kinds: one-off records of a day and of decades, every kind of recurrence,
// exact-time records, stopped and paused ones.
ScheduleTable MixedTable(size_t count, bool userTexts = false) {
    struct Kind {
        const char* yearly;
        const char* monthly;
        const char* daily;
        const char* weekly;
        const char* content;
        int span;  // days of the window
        const char* exact;
    };
    static const Kind kinds[] = {
        {"", "", "", "", "", 0, ""},
        {"", "", "", "", "", 36500, ""},  // one-off, decades
        {"", "", "", "", "", 3650, ""},
        {"", "", "√", "", "", 0, ""},
        {"", "", "3", "", "", 0, ""},
        {"", "", "", "三", "", 0, ""},
        {"", "", "", "15", "", 0, ""},
        {"", "√", "", "", "", 2, ""},
        {"√", "", "", "", "", 1, ""},
        {"季", "", "", "", "", 0, ""},
        {"农", "", "", "", "", 0, ""},
        {"", "农", "", "", "", 0, ""},
        {"", "", "", "二", "【00月第2个】", 0, ""},
        {"", "", "", "", "", 0, "√"},
    };
    const DateValue base = Day("2012-01-01");
    std::vector<ScheduleRecord> records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Kind& k = kinds[i % std::size(kinds)];
        ScheduleRecord r;
        r.setText(Field::Active, i % 17 == 0 ? "" : (i % 23 == 0 ? "||" : "√"));
        // With the texts a user's table has: a subject of a few words, notes in 内容 for
        // every third record.
        r.setText(Field::Subject, (userTexts ? "每周例会 " : "记录") + std::to_string(i));
        r.setText(Field::Content, userTexts && i % 3 == 0 && !*k.content
                                      ? "会议室 A301\r\n带上周报和下周计划\r\n【普通】"
                                      : k.content);
        const DateValue start =
            (k.span > 1000 ? Day("1980-01-01") : base) + static_cast<double>(i * 7 % 700);
        r.setDate(Field::StartDate, start);
        r.setDate(Field::EndDate, start + k.span);
        r.setDate(Field::Time, static_cast<double>(i % 86400) / 86400.0);
        r.setText(Field::Exact, k.exact);
        r.setText(Field::Yearly, k.yearly);
        r.setText(Field::Monthly, k.monthly);
        r.setText(Field::Daily, k.daily);
        r.setText(Field::Weekly, k.weekly);
        r.setText(Field::Key, MakeRecordKey(r.text(Field::Subject), static_cast<uint32_t>(i)));
        records.push_back(std::move(r));
    }
    ScheduleTable table;
    table.assign(std::move(records));
    return table;
}

// The memory the program's table of n records holds: the records as a load of the table file
// gives them, and their compiled forms (malloc's count of bytes in use, before and after).
void BM_RecordsInMemory(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::string folder = (std::filesystem::temp_directory_path() / "quillet-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    const std::filesystem::path file = std::filesystem::path(folder) / "user.cds";
    if (!WriteTableFile(file, MixedTable(n, true))) state.SkipWithError("setup failed");
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return static_cast<double>(m.uordblks + m.hblkhd);
    };
    double held = 0;
    for (auto _ : state) {
        const double before = inUse();
        {
            std::vector<ScheduleRecord> records;
            if (!LoadTableFile(file, records)) state.SkipWithError("load failed");
            ScheduleTable table;
            table.assign(std::move(records));
            CompiledSchedule compiled;
            compiled.sync(table);
            held = inUse() - before;
        }
    }
    std::filesystem::remove_all(folder);
    state.counters["MB"] = held / 1e6;
    state.counters["bytes_per_record"] = held / static_cast<double>(n);
}
BENCHMARK(BM_RecordsInMemory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Steady ticks ten seconds apart: every record rolled and tested, whatever moves or falls due.
void BM_ScanTick(benchmark::State& state) {
    ScheduleTable table = MixedTable(static_cast<size_t>(state.range(0)));
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    FakeClock clock(Day("2013-05-14") + 0.4);
    PendingAlerts pending;
    Scan(table, clock, lunar, false, pending, nullptr);  // the first tick of the day
    for (auto _ : state) {
        clock.advanceMs(10000);
        const ScanResult r = Scan(table, clock, lunar, false, pending, nullptr);
        benchmark::DoNotOptimize(r.due.queued);
        pending.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanTick)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first tick after a month away: most periodic records move.
void BM_ScanTickAfterAMonthOff(benchmark::State& state) {
    const ScheduleTable original = MixedTable(static_cast<size_t>(state.range(0)));
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    DateValue day = Day("2013-05-14");
    for (auto _ : state) {
        state.PauseTiming();
        ScheduleTable table = original;
        PendingAlerts pending;
        day += 31;
        FakeClock clock(day + 0.4);
        state.ResumeTiming();
        const ScanResult r = Scan(table, clock, lunar, false, pending, nullptr);
        benchmark::DoNotOptimize(r.due.queued);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanTickAfterAMonthOff)->Arg(100000)->Unit(benchmark::kMillisecond);

// One month page through the occurrence query, the compiled records kept between rebuilds as
// the views keep them.
void BM_MonthPage(benchmark::State& state) {
    ScheduleTable table = MixedTable(static_cast<size_t>(state.range(0)));
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    CompiledSchedule compiled;
    DateValue first = Day("2013-05-01");
    for (auto _ : state) {
        size_t hits = 0;
        QueryOccurrences(
            table, compiled, first, 31, lunar, first, ViewFilters{},
            [&hits](DateValue, const std::vector<Occurrence>& h) { hits += h.size(); });
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_MonthPage)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same page with every record compiled afresh (a table seen for the first time).
void BM_MonthPageFirstSight(benchmark::State& state) {
    ScheduleTable table = MixedTable(static_cast<size_t>(state.range(0)));
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    DateValue first = Day("2013-05-01");
    for (auto _ : state) {
        CompiledSchedule compiled;
        size_t hits = 0;
        QueryOccurrences(
            table, compiled, first, 31, lunar, first, ViewFilters{},
            [&hits](DateValue, const std::vector<Occurrence>& h) { hits += h.size(); });
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_MonthPageFirstSight)->Arg(10000)->Unit(benchmark::kMillisecond);

// The compiled forms of a table seen for the first time (a load): what vqcal agenda and due
// make before their first day.
void BM_CompileTable(benchmark::State& state) {
    ScheduleTable table = MixedTable(static_cast<size_t>(state.range(0)), true);
    for (auto _ : state) {
        CompiledSchedule compiled;
        benchmark::DoNotOptimize(compiled.sync(table).data());
    }
}
BENCHMARK(BM_CompileTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One day (vqcal agenda of a day): the warm-up rolls of every record are most of it.
void BM_DayQuery(benchmark::State& state) {
    ScheduleTable table = MixedTable(static_cast<size_t>(state.range(0)));
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    CompiledSchedule compiled;
    DateValue first = Day("2013-05-14");
    for (auto _ : state) {
        size_t hits = 0;
        QueryOccurrences(
            table, compiled, first, 1, lunar, first, ViewFilters{},
            [&hits](DateValue, const std::vector<Occurrence>& h) { hits += h.size(); });
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_DayQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A year of days.
void BM_YearQuery(benchmark::State& state) {
    ScheduleTable table = MixedTable(static_cast<size_t>(state.range(0)));
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    CompiledSchedule compiled;
    DateValue first = Day("2013-01-01");
    for (auto _ : state) {
        size_t hits = 0;
        QueryOccurrences(
            table, compiled, first, 365, lunar, first, ViewFilters{},
            [&hits](DateValue, const std::vector<Occurrence>& h) { hits += h.size(); });
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_YearQuery)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The protocol the query is defined by, as the views ran it before: copy, two warm-up rolls,
// then 31 days of roll and test.
void BM_MonthPageByProtocol(benchmark::State& state) {
    ScheduleTable table = MixedTable(static_cast<size_t>(state.range(0)));
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    DisplayTable display;
    DateValue first = Day("2013-05-01");
    for (auto _ : state) {
        size_t hits = 0;
        RunViewProtocol(table, display, first, 31, lunar, first, ViewFilters{},
                        [&hits](DateValue, const DisplayTable&, const std::vector<size_t>& h) {
                            hits += h.size();
                        });
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_MonthPageByProtocol)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// wholist on a ten-year window, moment in the middle: arithmetic against the listing.
void BM_WholistArithmetic(benchmark::State& state) {
    const DateValue start = Day("2010-01-01"), end = Day("2019-12-31");
    DateValue moment = Day("2015-06-01") + 0.6;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wholist(start, end, 0.5, moment));
        moment += kOneSecond;
    }
}
BENCHMARK(BM_WholistArithmetic);

void BM_WholistListing(benchmark::State& state) {
    const DateValue start = Day("2010-01-01"), end = Day("2019-12-31");
    DateValue moment = Day("2015-06-01") + 0.6;
    for (auto _ : state) {
        int index = -1;
        const std::vector<std::string> lines = datelist(0.5, end, start);
        for (size_t i = 0; i < lines.size(); ++i) {
            const DateValue s = ParseDateTimeLoose(lines[i], moment);
            if (s <= moment && moment <= s + 1.0) {
                index = static_cast<int>(i);
                break;
            }
        }
        benchmark::DoNotOptimize(index);
        moment += kOneSecond;
    }
}
BENCHMARK(BM_WholistListing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
