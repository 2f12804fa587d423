// Cost of one lunar conversion with the built-in list and with the shipped 199-year list (lunar
// 1901 to 2099), against the text form that walks the list lines on every call; festival and
// solar-term look-ups.
#include <benchmark/benchmark.h>

#include "calendar/calendar.h"
#include "core/helpers.h"

namespace quillet {
namespace {

template <typename Convert>
void WalkDays(benchmark::State& state, const LunarYearList& list, Convert convert) {
    const DateValue first = list.firstDay();
    const int span = static_cast<int>(list.lastDay() - first) + 1;
    int i = 0;
    for (auto _ : state) {
        // A stride that visits the whole range in scattered order, so no branch learns a pattern.
        i = (i + 7919) % span;
        benchmark::DoNotOptimize(convert(list, first + i));
    }
    state.SetLabel(std::to_string(list.monthCount()) + " months");
}

void BM_GregorianToLunar_BuiltIn(benchmark::State& state) {
    WalkDays(state, LunarYearList::BuiltIn(),
             [](const LunarYearList& l, DateValue d) { return GregorianToLunar(l, d); });
}
void BM_GregorianToLunar_Shipped(benchmark::State& state) {
    WalkDays(state, LunarYearList::Shipped(),
             [](const LunarYearList& l, DateValue d) { return GregorianToLunar(l, d); });
}
void BM_Lookup_BuiltIn(benchmark::State& state) {
    WalkDays(state, LunarYearList::BuiltIn(),
             [](const LunarYearList& l, DateValue d) { return l.Lookup(d); });
}
void BM_Lookup_Shipped(benchmark::State& state) {
    WalkDays(state, LunarYearList::Shipped(),
             [](const LunarYearList& l, DateValue d) { return l.Lookup(d); });
}
// The list text walked line by line on every call, for comparison.
void BM_GregorianToLunarText_BuiltIn(benchmark::State& state) {
    const std::string text = LunarYearList::BuiltIn().text();
    WalkDays(state, LunarYearList::BuiltIn(),
             [&](const LunarYearList&, DateValue d) { return GregorianToLunar(text, d); });
}
void BM_LunarFestival(benchmark::State& state) {
    WalkDays(state, LunarYearList::Shipped(),
             [](const LunarYearList& l, DateValue d) { return getjr(kLunarFestivals, d, l); });
}
void BM_SolarTermName(benchmark::State& state) {
    WalkDays(state, LunarYearList::BuiltIn(),
             [](const LunarYearList&, DateValue d) { return SolarTermName(d); });
}

BENCHMARK(BM_GregorianToLunar_BuiltIn);
BENCHMARK(BM_GregorianToLunar_Shipped);
BENCHMARK(BM_Lookup_BuiltIn);
BENCHMARK(BM_Lookup_Shipped);
BENCHMARK(BM_GregorianToLunarText_BuiltIn);
BENCHMARK(BM_LunarFestival);
BENCHMARK(BM_SolarTermName);

}  // namespace
}  // namespace quillet

BENCHMARK_MAIN();
