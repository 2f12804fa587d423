// Schedule table files and copies: load (the program's, vqcal's of a whole table and its one
// pass), whole-file save (with its fsync and rename) and the
// save of a few changed records of 1,000 to 100,000 records, save_size, and copyto3 of 100,000
// records.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "core/helpers.h"
#include "data/table_files.h"

namespace {

using namespace quillet;
namespace fs = std::filesystem;

ScheduleTable Table(int n) {
    ScheduleTable t;
    for (int i = 0; i < n; ++i) {
        t.append();
        const std::string subject = "每周例会 " + std::to_string(i);
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, subject);
        t.setText(Field::Content, "会议室 A301\r\n带上周报和下周计划\r\n【普通】");
        t.setDate(Field::StartDate, EncodeDate(2024, 1, 1) + i % 365);
        t.setDate(Field::EndDate, EncodeDate(2024, 1, 1) + i % 365);
        t.setDate(Field::Time, EncodeTime(9, 30, 0));
        t.setText(Field::Weekly, i % 3 ? "一" : "");
        if (i % 2) t.setDate(Field::RemindedAt, EncodeDate(2024, 1, 1) + EncodeTime(9, 30, 10));
        t.setText(Field::Key, MakeRecordKey(subject, 100000u + i));
        t.post();
    }
    return t;
}

// A scratch program folder, removed at the end of the run.
struct Folder {
    fs::path path;
    Folder() {
        std::string p = (fs::temp_directory_path() / "quillet-bench-XXXXXX").string();
        if (!mkdtemp(p.data())) std::abort();
        path = p;
    }
    ~Folder() { fs::remove_all(path); }
};

Folder& Scratch() {
    static Folder folder;
    return folder;
}

// The whole-file write (save_size, the backup, a file changed by someone else).
void BM_SaveWhole(benchmark::State& state) {
    const ScheduleTable table = Table(static_cast<int>(state.range(0)));
    const TableFiles files(Scratch().path);
    for (auto _ : state) {
        if (!WriteTableFile(files.user(), table)) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveWhole)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The save after a command or a scan tick: 20 records changed (a roll moving them on) in a
// table of n, written in place through the journal with its syncs.
void BM_SaveChanges(benchmark::State& state) {
    const TableFiles files(Scratch().path);
    const auto n = static_cast<size_t>(state.range(0));
    if (!WriteTableFile(files.user(), Table(static_cast<int>(n)))) state.SkipWithError("setup");
    ScheduleTable table;
    const FakeClock clock(EncodeDate(2024, 3, 1));
    if (!OpenScheduleAtStartup(table, files, clock).ok()) state.SkipWithError("open failed");
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (size_t k = 0; k < 20; ++k) {
            table.moveTo((k * 7919 + static_cast<size_t>(round)) % n);
            table.setDate(Field::StartDate, EncodeDate(2024, 6, 1) + round % 50);
        }
        if (!SaveDirect(table, files)) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveChanges)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
    const TableFiles files(Scratch().path);
    if (!WriteTableFile(files.user(), Table(static_cast<int>(state.range(0)))))
        state.SkipWithError("setup failed");
    for (auto _ : state) {
        std::vector<ScheduleRecord> records;
        if (!LoadTableFile(files.user(), records)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor of any reader that goes through SQLite: one prepared SELECT * on a read-only
// connection, every column's text read once. The load above is measured against it.
void BM_BareScan(benchmark::State& state) {
    const TableFiles files(Scratch().path);
    if (!WriteTableFile(files.user(), Table(static_cast<int>(state.range(0)))))
        state.SkipWithError("setup failed");
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        size_t bytes = 0;
        if (sqlite3_open_v2(files.user().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            sqlite3_prepare_v2(db, "SELECT * FROM schedule", -1, &st, nullptr) != SQLITE_OK)
            state.SkipWithError("open failed");
        while (st && sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                bytes += static_cast<size_t>(sqlite3_column_bytes(st, c));
            }
        sqlite3_finalize(st);
        sqlite3_close(db);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareScan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveSize(benchmark::State& state) {
    const TableFiles files(Scratch().path);
    WriteEmptyTableFile(files.templ());
    ScheduleTable table = Table(static_cast<int>(state.range(0)));
    const FakeClock clock(EncodeDate(2024, 3, 1));
    for (auto _ : state) {
        if (!save_size(table, files, clock)) state.SkipWithError("save_size failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveSize)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Copyto3(benchmark::State& state) {
    const TableFiles files(Scratch().path);
    WriteEmptyTableFile(files.templ());
    ScheduleTable schedule = Table(static_cast<int>(state.range(0)));
    DisplayTable display;
    for (auto _ : state) {
        if (!copyto3(schedule, display, files, EncodeDate(2024, 3, 1)))
            state.SkipWithError("copyto3 failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Copyto3)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
