#include "engine/view_protocol.h"

#include "core/date_text.h"
#include "core/date_value.h"
#include "engine/holiday_rules.h"
#include "engine/occurrence.h"
#include "engine/occurrence_exceptions.h"
#include "engine/occurrence_query.h"
#include "engine/record_roll.h"

namespace quillet {

bool PassesViewFilters(const ScheduleRecord& r, const ViewFilters& filters) {
    if (!filters.stopped && r.text(Field::Active).empty()) return false;
    const std::string& yearly = r.text(Field::Yearly);
    const std::string& monthly = r.text(Field::Monthly);
    const std::string& daily = r.text(Field::Daily);
    const bool multiDay = yearly == kMark || yearly == kQuarterly || yearly == kLunar ||
                          monthly == kLunar || monthly == kMark ||
                          (!daily.empty() && daily != kMark) || !r.text(Field::Weekly).empty();
    if (!filters.multiDay && multiDay) return false;
    if (!filters.singleDay && daily == kMark) return false;
    return true;
}

std::string DisplaySubject(const ScheduleRecord& r) {
    const std::string& content = r.text(Field::Content);
    std::string subject = r.text(Field::Subject);
    if (content.find(kTagUrgent) != std::string::npos) subject = "★★" + subject;
    if (content.find(kTagFairlyUrgent) != std::string::npos) subject = "★" + subject;
    return subject;
}

DateValue TimeOfRecord(const ScheduleRecord& r) {
    const auto t = r.date(Field::Time);
    return t ? TimeOf(*t) : 0;
}

std::string ShownTimeText(const ScheduleRecord& r) {
    if (r.timeUnreadable()) return r.asText(Field::Time) + std::string(kUnreadableTimeMark);
    return r.asText(Field::Time);
}

void PrepareViewTable(ScheduleTable& schedule, DisplayTable& display, DateValue first,
                      const LunarYearList& lunar, DateValue now) {
    copyto3(schedule, display, now);
    const DateValue day = DateOf(first);
    cyc3(display, day - 33, lunar);
    cyc3(display, day - 1, lunar);
}

std::vector<size_t> RecordsFallingOn(const DisplayTable& display, DateValue day,
                                     const ViewFilters& filters) {
    std::vector<size_t> hits;
    const DateValue moment = FallsOnMoment(DateOf(day));
    for (size_t i = 0; i < display.recordCount(); ++i) {
        const ScheduleRecord& r = display.record(i);
        if (!PassesViewFilters(r, filters)) continue;
        // The occurrence as the record's holiday rule has it: skipped, or moved on.
        const std::optional<Window> w = HolidayWindow(r.rules().holidays, StoredWindow(r, day));
        if (w && wholist(w->start, w->end, TimeOfRecord(r), moment) >= 0) hits.push_back(i);
    }
    return hits;
}

void RunViewProtocol(ScheduleTable& schedule, DisplayTable& display, DateValue first, int dayCount,
                     const LunarYearList& lunar, DateValue now, const ViewFilters& filters,
                     const ViewDayVisitor& visit) {
    PrepareViewTable(schedule, display, first, lunar, now);
    for (int i = 0; i < dayCount; ++i) {
        const DateValue day = DateOf(first) + i;
        cyc3(display, day, lunar);
        const std::vector<size_t> hits = RecordsFallingOn(display, day, filters);
        if (visit) visit(day, display, hits);
    }
}

std::vector<AgendaRow> CollectAgenda(ScheduleTable& schedule, DateValue first, int dayCount,
                                     const LunarYearList& lunar, DateValue now,
                                     const ViewFilters& filters) {
    // The views rebuild again and again from the same table: its compiled records are kept
    // between calls and made again only for the records that changed.
    CompiledSchedule& compiled = SharedCompiledSchedule();
    schedule.post();  // as the views' copy takes the table
    std::vector<AgendaRow> rows;
    ScheduleRecord scratch;
    QueryOccurrences(schedule, compiled, first, dayCount, lunar, now, filters,
                     [&](DateValue day, const std::vector<Occurrence>& hits) {
                         for (const Occurrence& hit : hits) {
                             const ScheduleRecord& r =
                                 AsOccurrence(schedule.record(hit.record), hit.change, scratch);
                             rows.push_back(AgendaRow{day, r.text(Field::Key), DisplaySubject(r),
                                                      FormatDateSep(hit.start, DateSep()),
                                                      FormatDateSep(hit.end, DateSep()),
                                                      ShownTimeText(r), r.timeUnreadable()});
                         }
                     });
    return rows;
}

}  // namespace quillet
