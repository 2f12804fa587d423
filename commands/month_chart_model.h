// The month distribution chart without widgets: the chart date carried in the caption, the 31
// day headers, the 16 x 31 cells with their marks, colours and tool tips, ChartRowKeys and
// ChartCellKeys, built over the engine's query (each record period found in the month becomes
// a bar in the first row with room); the selected record with its detail texts, the
// highlighted column and the month stepping.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "commands/month_page_model.h"
#include "commands/view_query.h"

namespace quillet::views {

inline constexpr int kChartRows = 16;
inline constexpr int kChartColumns = 31;

inline constexpr Rgb kChartHeaderColour{0, 0, 122};
inline constexpr Rgb kChartWeekendColour{222, 0, 0};
inline constexpr Rgb kMarkPlain{22, 111, 88};
inline constexpr Rgb kMarkNormal{188, 188, 0};
inline constexpr Rgb kMarkFairlyUrgent{217, 152, 0};
inline constexpr Rgb kMarkUrgent{201, 25, 0};

// The caption before the chart date.
inline constexpr std::string_view kChartCaption = "全月 日程分布图 ";

// The mark colour of a record by the plain words of its 内容: 普通, 较急, 紧急 tested in this
// order, the last found wins; none of them gives teal.
Rgb MarkColourOf(std::string_view content);

struct ChartHeader {
    bool visible = true;
    Rgb colour = kChartHeaderColour;
    std::string mark;  // "休", "班" or "", under the day number in its colour
    Rgb markColour{};
    std::string holiday;  // "春节 休" for the tool tip
};

struct ChartDetail {
    std::string subject, start, end, time;
    friend bool operator==(const ChartDetail&, const ChartDetail&) = default;
};

class MonthChartModel {
  public:
    // show1m: the chart of the date's month, every column flat. The selected record is kept.
    void build(const ScheduleTable& schedule, const LunarYearList& lunar, DateValue now,
               const FilterBoxSettings& boxes, DateValue date);

    // "全月 日程分布图 " + the chart date's short date text; the date is read back from it.
    const std::string& caption() const { return caption_; }
    DateValue chartDate(DateValue now) const;
    // "下一月" (+1), "上一月" (-1): day 1 of the month next to the chart's.
    DateValue steppedMonth(int months, DateValue now) const;
    // Day k's date in the chart's month (a day the month lacks falls back to its last day).
    DateValue dayOfColumn(int column, DateValue now) const;

    const std::array<ChartHeader, kChartColumns>& headers() const { return headers_; }
    // Cells by row 0..15 and column 0..30 (column c is day c + 1).
    bool marked(int row, int column) const { return cell(row, column) >= 0; }
    Rgb markColour(int row, int column) const;
    // "会议 ·03-14": 主题, the row as two digits (1..16), the column index (day - 1).
    std::string toolTip(int row, int column) const;
    // ChartCellKeys: the 标记 of the cell's record; empty for an empty cell.
    std::string cellKey(int row, int column) const;
    // ChartRowKeys: "标记@start@end" of every period placed in this build (drawn or not).
    std::vector<std::string> rowKeys() const;
    size_t placedPeriods() const { return placedList_.size(); }

    // A click on a cell: when marked, it is drawn large and becomes the selected record, whose
    // texts as rolled to the cell's day fill the detail bar. False for an empty cell.
    bool clickCell(const ScheduleTable& schedule, const LunarYearList& lunar, DateValue now,
                   int row, int column);
    const std::string& selectedKey() const { return selectedKey_; }
    int largeRow() const { return largeRow_; }
    int largeColumn() const { return largeColumn_; }
    const ChartDetail& detail() const { return detail_; }

    // A click on header k (0-based column): its column is drawn raised.
    void highlightColumn(int column) { highlighted_ = column; }
    int highlightedColumn() const { return highlighted_; }
    int builds() const { return builds_; }

  private:
    struct Period {
        uint32_t record;
        DateValue start, end;
        Rgb colour;
        std::string key, subject;
    };
    int cell(int row, int column) const {
        if (row < 0 || row >= kChartRows || column < 0 || column >= kChartColumns) return -1;
        return cells_[row][column];
    }

    std::string caption_ = std::string(kChartCaption);
    DateValue date_ = 0;
    std::array<ChartHeader, kChartColumns> headers_{};
    std::array<std::array<int32_t, kChartColumns>, kChartRows> cells_{};
    std::vector<Period> periods_;  // the drawn bars
    // The periods placed: their key and window, looked up without building their texts.
    struct PlacedPeriod {
        std::string key;
        int32_t start, end;
    };
    struct PeriodRef {
        std::string_view key;
        int32_t start, end;
        friend bool operator==(const PeriodRef&, const PeriodRef&) = default;
    };
    struct PeriodHash {
        size_t operator()(const PeriodRef& p) const;
    };
    std::vector<PlacedPeriod> placedList_;
    std::unordered_set<PeriodRef, PeriodHash> placed_;
    std::string selectedKey_;
    int largeRow_ = -1, largeColumn_ = -1;
    int highlighted_ = -1;
    ChartDetail detail_;
    int builds_ = 0;
};

}  // namespace quillet::views
