#include "commands/month_chart_model.h"

#include <algorithm>

#include "commands/holiday_look.h"
#include "core/helpers.h"
#include "engine/occurrence_exceptions.h"

namespace quillet::views {

namespace {

std::string TwoDigits(int value) {
    return ZeroPadLeft(std::to_string(value), 2);
}

}  // namespace

Rgb MarkColourOf(std::string_view content) {
    Rgb colour = kMarkPlain;
    if (ContainsText(content, "普通")) colour = kMarkNormal;
    if (ContainsText(content, "较急")) colour = kMarkFairlyUrgent;
    if (ContainsText(content, "紧急")) colour = kMarkUrgent;
    return colour;
}

void MonthChartModel::build(const ScheduleTable& schedule, const LunarYearList& lunar,
                            DateValue now, const FilterBoxSettings& boxes, DateValue date) {
    date_ = DateOf(date);
    caption_ = std::string(kChartCaption) + FormatDateSep(date_, DateSep());
    const CivilDate c = DecodeDate(date_);
    const auto y = static_cast<unsigned>(c.year), m = static_cast<unsigned>(c.month);
    int monthDays = 28;
    for (int k = 1; k <= kChartColumns; ++k) {
        ChartHeader& h = headers_[k - 1];
        const DateValue day = SafeEncodeDate(y, m, static_cast<unsigned>(k));
        // A worked weekend day is drawn as a working day, a day off as a weekend day.
        h.colour = IsRestDay(day) ? kChartWeekendColour : kChartHeaderColour;
        const HolidayLook holiday = HolidayLookOf(day);
        h.mark = holiday.text;
        h.markColour = holiday.colour;
        h.holiday = holiday.label();
        h.visible = k < 29 || static_cast<int>(DecodeDate(day).day) == k;
        if (h.visible) monthDays = k;
    }

    for (auto& row : cells_) row.fill(-1);
    periods_.clear();
    placedList_.clear();
    placed_.clear();
    largeRow_ = largeColumn_ = -1;
    // Every header and cell flat: a column raised in another month or filter means nothing.
    highlighted_ = -1;

    const DateValue first = SafeEncodeDate(y, m, 1);
    const DateValue last = first + (monthDays - 1);
    std::array<uint32_t, kChartRows> taken{};
    // The last window each record was seen with: a period is looked up only when it is new.
    std::vector<std::pair<DateValue, DateValue>> lastSeen(schedule.recordCount(), {-1e18, -1e18});
    // Days past the month's end would repeat its last day, whose periods are placed already.
    QueryOccurrences(
        schedule, SharedCompiledSchedule(), first, monthDays, lunar, now, QueryFilters(boxes),
        [&](DateValue, const std::vector<Occurrence>& hits) {
            for (const Occurrence& hit : hits) {
                auto& seen = lastSeen[hit.record];
                if (seen.first == hit.start && seen.second == hit.end) continue;
                seen = {hit.start, hit.end};
                const ScheduleRecord& r = schedule.record(hit.record);
                // Two records with one key and one window are one period, as
                // their texts are.
                const PeriodRef period{r.text(Field::Key), static_cast<int32_t>(hit.start),
                                       static_cast<int32_t>(hit.end)};
                if (!placed_.insert(period).second) continue;
                placedList_.push_back({r.text(Field::Key), period.start, period.end});
                // The bar: the window clipped to the month, in the first row with
                // room.
                const DateValue from = std::max(hit.start, first);
                const DateValue to = std::min(hit.end, last);
                if (from > to) continue;
                const int c0 = static_cast<int>(DateOf(from) - first);
                const int c1 = static_cast<int>(DateOf(to) - first);
                const uint32_t span =
                    (c1 >= 31 ? 0xFFFFFFFFu : ((1u << (c1 + 1)) - 1)) & ~((1u << c0) - 1);
                for (int row = 0; row < kChartRows; ++row) {
                    if (taken[row] & span) continue;
                    taken[row] |= span;
                    const auto index = static_cast<int32_t>(periods_.size());
                    ScheduleRecord scratch;
                    const ScheduleRecord& shown = AsOccurrence(r, hit.change, scratch);
                    periods_.push_back({hit.record, hit.start, hit.end,
                                        MarkColourOf(shown.text(Field::Content)),
                                        r.text(Field::Key), shown.text(Field::Subject)});
                    for (int col = c0; col <= c1; ++col) cells_[row][col] = index;
                    break;
                }
            }
        });
    // The set points into the table's keys: it lives only as long as the build.
    placed_.clear();
    ++builds_;
}

size_t MonthChartModel::PeriodHash::operator()(const PeriodRef& p) const {
    const size_t h = std::hash<std::string_view>()(p.key);
    return h ^ (static_cast<size_t>(p.start) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<size_t>(p.end) << 1);
}

std::vector<std::string> MonthChartModel::rowKeys() const {
    std::vector<std::string> texts;
    texts.reserve(placedList_.size());
    for (const PlacedPeriod& p : placedList_)
        texts.push_back(p.key + "@" + FormatDateSep(p.start, DateSep()) + "@" +
                        FormatDateSep(p.end, DateSep()));
    return texts;
}

DateValue MonthChartModel::chartDate(DateValue now) const {
    return DateOf(ParseDateLoose(Trim(caption_.substr(kChartCaption.size())), now));
}

DateValue MonthChartModel::steppedMonth(int months, DateValue now) const {
    const CivilDate c = DecodeDate(chartDate(now));
    int y = c.year;
    int m = c.month + months;
    if (m > 12) {
        m = 1;
        ++y;
    } else if (m < 1) {
        m = 12;
        --y;
    }
    return SafeEncodeDate(static_cast<unsigned>(y), static_cast<unsigned>(m), 1);
}

DateValue MonthChartModel::dayOfColumn(int column, DateValue now) const {
    const CivilDate c = DecodeDate(chartDate(now));
    return SafeEncodeDate(static_cast<unsigned>(c.year), static_cast<unsigned>(c.month),
                          static_cast<unsigned>(column + 1));
}

Rgb MonthChartModel::markColour(int row, int column) const {
    const int i = cell(row, column);
    return i < 0 ? Rgb{} : periods_[i].colour;
}

std::string MonthChartModel::cellKey(int row, int column) const {
    const int i = cell(row, column);
    return i < 0 ? std::string() : periods_[i].key;
}

std::string MonthChartModel::toolTip(int row, int column) const {
    const int i = cell(row, column);
    if (i < 0) return {};
    return periods_[i].subject + " ·" + TwoDigits(row + 1) + "-" + TwoDigits(column);
}

bool MonthChartModel::clickCell(const ScheduleTable& schedule, const LunarYearList& lunar,
                                DateValue now, int row, int column) {
    const int i = cell(row, column);
    if (i < 0) return false;
    largeRow_ = row;
    largeColumn_ = column;
    selectedKey_ = periods_[i].key;
    // The record as the views' copy has it rolled to the cell's day: the query of that day
    // with every record in it; a record that does not fall on the day keeps its bar's window.
    const auto index = schedule.find(selectedKey_);
    if (!index) return true;
    const DateValue day = dayOfColumn(column, now);
    DateValue start = periods_[i].start, end = periods_[i].end;
    QueryOccurrences(schedule, SharedCompiledSchedule(), day, 1, lunar, now, ViewFilters{},
                     [&](DateValue, const std::vector<Occurrence>& hits) {
                         for (const Occurrence& hit : hits)
                             if (hit.record == *index) {
                                 start = hit.start;
                                 end = hit.end;
                             }
                     });
    const ScheduleRecord& r = schedule.record(*index);
    detail_ = ChartDetail{r.text(Field::Subject), FormatDateSep(start, DateSep()),
                          FormatDateSep(end, DateSep()), ShownTimeText(r)};
    return true;
}

}  // namespace quillet::views
