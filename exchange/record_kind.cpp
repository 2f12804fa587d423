#include "exchange/record_kind.h"

#include "core/text.h"
#include "engine/occurrence.h"

namespace quillet::exchange {

std::variant<RecordKind, std::string> KindOf(const ScheduleRecord& r) {
    const std::string& yearly = r.text(Field::Yearly);
    const std::string& monthly = r.text(Field::Monthly);
    const std::string& daily = r.text(Field::Daily);
    const std::string& weekly = r.text(Field::Weekly);
    const int set = !yearly.empty() + !monthly.empty() + !daily.empty() + !weekly.empty();
    if (set == 0) return RecordKind{Kind::OneOff};
    if (set > 1) return std::string("同时有几种周期（每年、每月、每天、每周中不止一项）");

    RecordKind k;
    if (!yearly.empty()) {
        if (yearly == kMark)
            k.kind = Kind::Yearly;
        else if (yearly == kQuarterly)
            k.kind = Kind::Quarterly;
        else if (Trim(yearly) == kLunar)
            k.kind = Kind::LunarYearly;
        else
            return std::string("每年一栏的值无法识别");
        return k;
    }
    if (!monthly.empty()) {
        if (monthly == kMark)
            k.kind = Kind::Monthly;
        else if (Trim(monthly) == kLunar)
            k.kind = Kind::LunarMonthly;
        else
            return std::string("每月一栏的值无法识别");
        return k;
    }
    if (!daily.empty()) {
        const auto n = EveryNDays(daily);
        if (!n) return std::string("每天一栏的值不是 1 到 99 天");
        k.kind = *n == 1 ? Kind::Daily : Kind::EveryNDays;
        k.interval = *n;
        return k;
    }
    const unsigned bits = WeekdayBits(weekly);
    if (bits == 0) return std::string("每周一栏的值无法识别");
    const WeekdayTag tag = getzy(r.text(Field::Content));
    const bool plain = tag.month == -1 || tag.ordinal == -1 ||
                       weekly.find('1') != std::string::npos ||
                       weekly.find('0') != std::string::npos;
    k.weekdays = bits;
    if (plain) {
        k.kind = Kind::Weekly;
        return k;
    }
    k.kind = Kind::NthWeekday;
    k.tagMonth = tag.month;
    k.ordinal = tag.ordinal;
    return k;
}

std::string KindName(Kind kind) {
    switch (kind) {
        case Kind::OneOff:
            return "一次";
        case Kind::Daily:
            return "每天";
        case Kind::EveryNDays:
            return "每 N 天";
        case Kind::Weekly:
            return "每周";
        case Kind::NthWeekday:
            return "每月第几个星期几";
        case Kind::Monthly:
            return "每月";
        case Kind::Quarterly:
            return "每季";
        case Kind::Yearly:
            return "每年";
        case Kind::LunarMonthly:
            return "农历每月";
        case Kind::LunarYearly:
            return "农历每年";
    }
    return "";
}

}  // namespace quillet::exchange
