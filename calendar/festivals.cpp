#include "calendar/festivals.h"

#include <cmath>

#include "calendar/lunar.h"
#include "core/date_text.h"
#include "core/text.h"

namespace quillet {
namespace {

std::string TwoDigits(int v) {
    return ZeroPadLeft(std::to_string(v), 2);
}

// The rest of an entry from its fifth byte on, trimmed.
std::string EntryName(std::string_view entry) {
    return Trim(entry.substr(4));
}

std::string GregorianFestival(DateValue day) {
    const CivilDate d = DecodeDate(day);
    const std::string key = TwoDigits(d.month) + TwoDigits(d.day);
    std::string result;
    for (std::string_view entry : GregorianFestivalList())
        if (StartsWith(entry, key)) result = EntryName(entry);
    if (d.month == 5) {
        // Mother's Day: the day of May on which the count of Sundays reaches two.
        const DateValue first = EncodeDate(d.year, 5, 1);
        int sundays = 0;
        for (int i = 1; i <= 30; ++i) {
            if (WeekdayGlyph(first + i - 1) == "日" && ++sundays == 2) {
                if (d.day == i) result += "母亲节";
                break;
            }
        }
    }
    return result;
}

std::string LunarFestival(DateValue day, const LunarYearList& list) {
    // Digits 5-8 of the day's lunar digit key, taken from the lunar date directly; a day without
    // a lunar date has no lunar festival, nor has a day of a leap month (but 除夕, the day
    // before 正月初一, whichever month it ends).
    const std::optional<LunarDate> lunar = list.Lookup(day);
    if (!lunar) return "";
    const std::string key = TwoDigits(lunar->month) + TwoDigits(lunar->day);
    std::string result;
    for (std::string_view entry : LunarFestivalList()) {
        if (StartsWith(entry, "0100")) {
            // New Year's Eve: the day whose next day is 正月初一.
            const std::optional<LunarDate> next = list.Lookup(day + 1);
            if (next && next->month == 1 && next->day == 1) result = EntryName(entry);
        } else if (!lunar->leap && StartsWith(entry, key)) {
            // A leap month repeats the month's number but not its festivals.
            result = EntryName(entry);
        }
    }
    return result;
}

}  // namespace

const std::vector<std::string_view>& GregorianFestivalList() {
    static const std::vector<std::string_view> list = {
        "0101 元旦",         "0214 情人节",         "0308 妇女节",          "0312 植树节",
        "0315 消费者权益日", "0401 愚人节",         "0501 劳动节",          "0504 青年节",
        "0512 护士节",       "0601 儿童节",         "0701 建党节 香港回归", "0801 建军节",
        "0808 父亲节",       "0909 毛泽东逝世纪念", "0910 教师节",          "0928 孔子诞辰",
        "1001国庆节",        "1006 老人节",         "1024 联合国日",        "1112 孙中山诞辰纪念",
        "1220 澳门回归纪念", "1225 圣诞节",         "1226 毛泽东诞辰纪念"};
    return list;
}

const std::vector<std::string_view>& LunarFestivalList() {
    static const std::vector<std::string_view> list = {"0101 春节",   "0115 元宵节", "0505 端午节",
                                                       "0715 中元节", "0815 中秋节", "0909 重阳节",
                                                       "1208 腊八节", "1224 小年",   "0100 除夕"};
    return list;
}

std::string getjr(int kind, DateValue date, const LunarYearList& list) {
    if (!std::isfinite(date) || date < -693593 || date > 2958464) return "";
    const DateValue day = std::floor(date);
    if (kind == kGregorianFestivals) return GregorianFestival(day);
    if (kind == kLunarFestivals) return LunarFestival(day, list);
    return "";
}

}  // namespace quillet
