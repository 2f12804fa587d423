#include "exchange/record_kind.h"

#include "core/text.h"
#include "engine/occurrence.h"

namespace quillet::exchange {

std::variant<RecordKind, std::string> KindOf(const ScheduleRecord& r) {
    std::string_view yearly = r.text(Field::Yearly);
    std::string_view monthly = r.text(Field::Monthly);
    std::string_view daily = r.text(Field::Daily);
    std::string_view weekly = r.text(Field::Weekly);
    const int set = !yearly.empty() + !monthly.empty() + !daily.empty() + !weekly.empty();
    if (set == 0) return RecordKind{Kind::OneOff};
    if (set > 1) {
        // Only an older or hand-edited file holds such a record: it is read by the first rule
        // of the roll that applies, as every query and the scan read it.
        const RollRule rule =
            RuleOf(RecurrenceFields{yearly, monthly, daily, weekly, r.text(Field::Content)});
        const bool yearlyRule = rule == RollRule::kQuarterly || rule == RollRule::kLunarYearly ||
                                rule == RollRule::kYearly;
        const bool monthlyRule = rule == RollRule::kLunarMonthly || rule == RollRule::kMonthly;
        const bool dailyRule = rule == RollRule::kDaily || rule == RollRule::kEveryN;
        const bool weeklyRule = rule == RollRule::kWeekly || rule == RollRule::kNthWeekday;
        if (rule == RollRule::kNone)
            return std::string("同时有几种周期（每年、每月、每天、每周中不止一项）");
        if (!yearlyRule) yearly = {};
        if (!monthlyRule) monthly = {};
        if (!dailyRule) daily = {};
        if (!weeklyRule) weekly = {};
    }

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
                       weekly.find('1') != std::string_view::npos ||
                       weekly.find('0') != std::string_view::npos;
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
