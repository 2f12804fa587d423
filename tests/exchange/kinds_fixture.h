// A table of records of every kind, each on a window that is its own first occurrence, for the
// round trip and the comparison with libical's recurrence iterator.
#pragma once

#include <string>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "core/date_value.h"
#include "data/schedule_record.h"

namespace quillet::testing {

struct KindCase {
    std::string name;
    ScheduleRecord record;
};

inline DateValue Day(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

// The first day of the built-in list with that lunar date (regular month), from a day on.
inline DateValue LunarDay(const LunarYearList& lunar, DateValue from, int month, int day) {
    for (DateValue d = from; d < from + 800; d += 1) {
        const auto l = lunar.Lookup(d);
        if (l && l->month == month && l->day == day && !l->leap) return d;
    }
    return 0;
}

inline ScheduleRecord Make(const std::string& subject, DateValue start, DateValue end,
                           const std::string& field, const std::string& value,
                           const std::string& content = "") {
    ScheduleRecord r;
    r.setText(Field::Active, "√");
    r.setText(Field::Subject, subject);
    r.setText(Field::Content, content);
    r.setDate(Field::StartDate, start);
    r.setDate(Field::EndDate, end);
    r.setDate(Field::Time, EncodeTime(9, 30, 0));
    if (!field.empty()) r.setText(*FieldByName(field), value);
    r.setText(Field::Key, subject + "　－－(" + std::to_string(static_cast<int>(start)) + ")");
    return r;
}

inline std::vector<KindCase> KindsFrom2010(const LunarYearList& lunar) {
    std::vector<KindCase> k;
    auto add = [&](std::string name, ScheduleRecord r) { k.push_back({std::move(name), r}); };
    add("one-off",
        Make("出差", Day(2010, 3, 10), Day(2010, 3, 12), "", "", "第一行\r\n第二行\r\n【紧急】"));
    add("daily", Make("吃药", Day(2010, 1, 5), Day(2010, 1, 5), "每天", "√"));
    add("every 3 days", Make("浇花", Day(2010, 1, 5), Day(2010, 1, 5), "每天", "3"));
    add("every 99 days", Make("换滤芯", Day(2010, 1, 5), Day(2010, 1, 5), "每天", "99"));
    add("weekly Wednesday", Make("例会", Day(2010, 1, 6), Day(2010, 1, 6), "每周", "三"));
    add("weekly Mon-Fri", Make("打卡", Day(2010, 1, 4), Day(2010, 1, 4), "每周", "15"));
    add("weekly Mon-Sat", Make("早操", Day(2010, 1, 4), Day(2010, 1, 4), "每周", "16"));
    add("weekly weekend", Make("爬山", Day(2010, 1, 9), Day(2010, 1, 9), "每周", "60"));
    add("2nd Friday",
        Make("读书会", Day(2010, 1, 8), Day(2010, 1, 8), "每周", "五", "【00月第2个】"));
    add("5th Friday",
        Make("聚餐", Day(2010, 1, 29), Day(2010, 1, 29), "每周", "五", "【00月第5个】"));
    // The first of the month when it is not the weekday of the window (the last first of a
    // month once it moved): March 1 after a February of 28 days is left out. The window on the
    // day before the first one, as an import makes it.
    add("0th weekday",
        Make("发薪", Day(2010, 1, 31), Day(2010, 1, 31), "每周", "日", "【00月第0个】"));
    add("1st Monday of May",
        Make("体检", Day(2010, 5, 3), Day(2010, 5, 3), "每周", "一", "备注\r\n【05月第1个】"));
    add("monthly 25-31", Make("月报", Day(2010, 1, 25), Day(2010, 1, 31), "每月", "√"));
    add("monthly 31st", Make("月底", Day(2010, 1, 31), Day(2010, 1, 31), "每月", "√"));
    add("monthly 30-31", Make("对账", Day(2010, 1, 30), Day(2010, 1, 31), "每月", "√"));
    add("monthly 1st", Make("房租", Day(2010, 1, 1), Day(2010, 1, 1), "每月", "√"));
    add("quarterly", Make("季报", Day(2010, 2, 5), Day(2010, 2, 6), "每年", "季"));
    add("quarterly 31st", Make("季末", Day(2010, 1, 31), Day(2010, 1, 31), "每年", "季"));
    add("yearly", Make("年检", Day(2010, 7, 1), Day(2010, 7, 3), "每年", "√"));
    add("yearly Feb 29", Make("闰日", Day(2012, 2, 29), Day(2012, 2, 29), "每年", "√"));
    const DateValue midAutumn = LunarDay(lunar, Day(2010, 2, 14), 8, 15);
    add("lunar yearly 8/15", Make("中秋", midAutumn - 2, midAutumn, "每年", "农"));
    const DateValue winter = LunarDay(lunar, Day(2010, 2, 14), 11, 20);
    add("lunar yearly 11/20", Make("生日", winter, winter, "每年", "农"));
    const DateValue eve = LunarDay(lunar, Day(2010, 2, 14), 12, 30);
    add("lunar yearly 12/30", Make("除夕", eve, eve, "每年", "农"));
    add("lunar monthly 1st", Make("初一", Day(2010, 2, 14), Day(2010, 2, 14), "每月", "农"));
    const DateValue thirtieth = LunarDay(lunar, Day(2010, 2, 14), 1, 30);
    add("lunar monthly 30th", Make("三十", thirtieth, thirtieth, "每月", "农"));
    return k;
}

}  // namespace quillet::testing
