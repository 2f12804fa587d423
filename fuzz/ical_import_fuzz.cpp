// Any bytes as an iCalendar file to import: either one clear refusal and no records, or
// records that hold only what the fields allow and that export again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/clock.h"
#include "exchange/ical_export.h"
#include "exchange/ical_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillet;
    FakeClock clock;
    clock.set(EncodeDate(2026, 12, 24));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LunarYearList& lunar = LunarYearList::BuiltIn();
    const exchange::ImportPlan plan = exchange::PlanImport(text, {}, lunar, clock);
    if (!plan.ok() && (!plan.records.empty() || !plan.skipped.empty())) std::abort();
    for (const ScheduleRecord& r : plan.records) {
        if (r.text(Field::Subject).empty() || r.text(Field::Key).empty()) std::abort();
        if (r.text(Field::Subject).find('\n') != std::string::npos) std::abort();
    }
    (void)exchange::DescribeImport(plan);
    if (!plan.records.empty()) (void)exchange::ExportCalendar(plan.records, lunar, clock.now());
    return 0;
}
