// The calendar pages' costs on 10,000 varied records, through the code the pages run: stepping
// the month page (the change request, the month build on the engine's query, the buttons and
// list set, the page painted), stepping the day agenda (rebuild, list filled, painted), paging
// the desk calendar (notes saved and loaded, eight days rebuilt, painted), stepping the month
// chart (built, painted), a keystroke in the subject search (filter, list painted) and the mini
// calendar's refresh. The
// model-only figures beside them show how much of it is the query.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "data/schedule_table.h"
#include "editor/editor_page.h"
#include "platform/fakes/fake_services.h"
#include "views/day_agenda_page.h"
#include "views/desk_calendar.h"
#include "views/mini_calendar.h"
#include "views/month_chart.h"
#include "views/month_page.h"
#include "views/search_window.h"

namespace quillet {
namespace {

// Every kind of record, with stopped, paused and expired ones and priority tags, over a few
// years around the shown months.
ScheduleTable VariedTable(size_t count) {
    struct Kind {
        const char* yearly;
        const char* monthly;
        const char* daily;
        const char* weekly;
        int span;
    };
    static const Kind kinds[] = {
        {"", "", "", "", 0},   {"", "", "", "", 3},   {"", "", "", "", 2000}, {"", "", "√", "", 0},
        {"", "", "3", "", 0},  {"", "", "", "三", 0}, {"", "", "", "15", 0},  {"", "√", "", "", 1},
        {"√", "", "", "", 0},  {"季", "", "", "", 0}, {"农", "", "", "", 0},  {"", "农", "", "", 0},
        {"", "", "", "60", 0}, {"", "", "", "二", 0},
    };
    static const char* tags[] = {"", "【紧急】", "【较急】", "【普通】", "说明"};
    const DateValue base = EncodeDate(2012, 1, 1);
    std::vector<ScheduleRecord> records;
    records.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Kind& k = kinds[i % std::size(kinds)];
        ScheduleRecord r;
        r.setText(Field::Active,
                  i % 17 == 0 ? "" : (i % 23 == 0 ? "||" : (i % 29 == 0 ? "▉" : "√")));
        r.setText(Field::Subject, "记录" + std::to_string(i));
        r.setText(Field::Content, std::string(tags[i % std::size(tags)]) +
                                      (k.weekly == std::string("二") ? "【00月第2个】" : ""));
        const DateValue start = base + static_cast<double>(i * 7 % 900);
        r.setDate(Field::StartDate, start);
        r.setDate(Field::EndDate, start + k.span);
        r.setDate(Field::Time, static_cast<double>(i % 1440) / 1440.0);
        r.setText(Field::Yearly, k.yearly);
        r.setText(Field::Monthly, k.monthly);
        r.setText(Field::Daily, k.daily);
        r.setText(Field::Weekly, k.weekly);
        r.setText(Field::SoundPath, i % 3 ? "" : "/home/u/sounds/a.wav");
        r.setText(Field::Key, MakeRecordKey(r.text(Field::Subject), static_cast<uint32_t>(i)));
        records.push_back(std::move(r));
    }
    ScheduleTable table;
    table.assign(std::move(records));
    return table;
}

// The program's pieces the pages stand on, with fake services (no waits, no dialogs).
struct Pages {
    explicit Pages(size_t records) : table(VariedTable(records)) {
        boxes.stopped = true;
        agenda.resize(677, 300);
        month.resize(677, 300);
        agenda.show();
        month.show();
    }
    FakeServices fake{EncodeDate(2013, 5, 14) + 0.4, 1000};
    ScheduleTable table;
    ScanBusy scanBusy;
    FilterBoxSettings boxes;
    editor::EditorEnvironment env{
        table, LunarYearList::BuiltIn(), fake.services(), scanBusy, {}, {}, {}, {}, {}, {}, {}};
    editor::EditorPage editor{env};
    views::ViewLinks links() {
        views::ViewLinks l{env};
        l.editorCommands = [this] { return &editor.commands(); };
        l.lunarCaptions = [] { return true; };
        return l;
    }
    views::DayAgendaPage agenda{links(), boxes};
    views::MonthPage month{links(), boxes};
};

// "月>>" and "<<月" in turn: the click's change request, the build its timer runs, the page
// painted.
void BM_MonthPageStep(benchmark::State& state) {
    Pages pages(static_cast<size_t>(state.range(0)));
    views::MonthPage& page = pages.month;
    page.showDate(EncodeDate(2013, 5, 14));
    page.buildNow();
    int direction = 1;
    for (auto _ : state) {
        page.stepMonth(direction);
        page.buildNow();
        QPixmap painted = page.grab();
        benchmark::DoNotOptimize(painted);
        direction = -direction;
    }
}
BENCHMARK(BM_MonthPageStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The month build alone, without widgets.
void BM_MonthBuildModel(benchmark::State& state) {
    ScheduleTable table = VariedTable(static_cast<size_t>(state.range(0)));
    views::MonthPageModel model;
    FilterBoxSettings boxes{true, true, true};
    model.setDate(EncodeDate(2013, 5, 14));
    int direction = 1;
    for (auto _ : state) {
        model.stepMonth(direction);
        model.build(table, LunarYearList::BuiltIn(), EncodeDate(2013, 5, 14), boxes, true);
        benchmark::DoNotOptimize(model.daySubjects().size());
        direction = -direction;
    }
}
BENCHMARK(BM_MonthBuildModel)->Arg(10000)->Unit(benchmark::kMillisecond);

// "日>>": the rebuild of the next day, the list filled, the page painted.
void BM_DayAgendaStep(benchmark::State& state) {
    Pages pages(static_cast<size_t>(state.range(0)));
    views::DayAgendaPage& page = pages.agenda;
    DateValue day = EncodeDate(2013, 5, 1);
    for (auto _ : state) {
        page.showDay(day);
        QPixmap painted = page.grab();
        benchmark::DoNotOptimize(painted);
        day += 1;
        if (day > EncodeDate(2013, 8, 1)) day = EncodeDate(2013, 5, 1);
    }
}
BENCHMARK(BM_DayAgendaStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// "下一页" and "上一页" in turn: the notes saved (one pending), the eight days rebuilt on the
// query, their notes loaded, the window painted.
void BM_DeskCalendarPage(benchmark::State& state) {
    Pages pages(static_cast<size_t>(state.range(0)));
    const std::filesystem::path notes = std::filesystem::temp_directory_path() /
                                        ("quillet-bench-notes-" + std::to_string(::getpid()));
    views::WindowLinks links{pages.links()};
    links.notesFolder = [&notes] { return notes; };
    bool festivals = true;
    views::DeskCalendar desk(std::move(links), pages.boxes, festivals);
    desk.openAt(EncodeDate(2013, 5, 14));
    int direction = 1;
    for (auto _ : state) {
        desk.noteBox(0)->setPlainText(direction > 0 ? QStringLiteral("记事") : QString());
        desk.page(8 * direction);
        QPixmap painted = desk.grab();
        benchmark::DoNotOptimize(painted);
        direction = -direction;
    }
    std::filesystem::remove_all(notes);
}
BENCHMARK(BM_DeskCalendarPage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// "下一月" and "上一月" in turn: the month built on the query, the chart painted.
void BM_MonthChartStep(benchmark::State& state) {
    Pages pages(static_cast<size_t>(state.range(0)));
    views::MonthChart chart(views::WindowLinks{pages.links()}, pages.boxes);
    chart.show();
    chart.show1m(EncodeDate(2013, 5, 14));
    int direction = 1;
    for (auto _ : state) {
        chart.stepMonth(direction);
        QPixmap painted = chart.grab();
        benchmark::DoNotOptimize(painted);
        direction = -direction;
    }
}
BENCHMARK(BM_MonthChartStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A keystroke in the subject search: the snapshot filtered, the result list painted. The text
// grows and shrinks by one character, as typing and erasing do.
void BM_SearchKeystroke(benchmark::State& state) {
    Pages pages(static_cast<size_t>(state.range(0)));
    views::SearchWindow window{views::SearchLinks{pages.links()}};
    window.open();
    const QString texts[] = {QStringLiteral("记录1"), QStringLiteral("记录12")};
    int i = 0;
    for (auto _ : state) {
        window.searchText()->setText(texts[i++ % 2]);
        QPixmap painted = window.grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(BM_SearchKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

// The mini calendar's refresh: today's records through the engine's query, lines and height
// set, the window painted.
void BM_MiniCalendarRefresh(benchmark::State& state) {
    Pages pages(static_cast<size_t>(state.range(0)));
    Settings settings;
    views::MiniCalendarLinks links{pages.links()};
    links.placesItself = true;
    views::MiniCalendar mini{std::move(links), settings};
    mini.placeWindow(false);
    for (auto _ : state) {
        mini.refresh();
        QPixmap painted = mini.grab();
        benchmark::DoNotOptimize(painted);
    }
}
BENCHMARK(BM_MiniCalendarRefresh)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
    // The pages are painted offscreen unless a display is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
