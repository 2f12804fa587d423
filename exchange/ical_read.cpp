#include "exchange/ical_read.h"

#include <libical/ical.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>

#include "core/date_value.h"
#include "data/utf8.h"
#include "engine/occurrence.h"
#include "exchange/ical_export.h"
#include "exchange/ical_import.h"
#include "exchange/windows_zones.h"

namespace quillet::exchange {

// ---- the text before parsing ------------------------------------------------------------

namespace {

std::string_view TrimBlank(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view head) {
    if (s.size() < head.size()) return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[i])) != head[i]) return false;
    return true;
}
}  // namespace

std::string CheckText(std::string_view text) {
    if (text.size() > kMaxImportBytes)
        return "文件太大（" + std::to_string(text.size() >> 20) + " MB），日历文件最多 " +
               std::to_string(kMaxImportBytes >> 20) + " MB";
    if (text.find('\0') != std::string_view::npos) return "不是 iCalendar 文件（含有零字节）";
    if (!IsValidUtf8(text)) return "不是 iCalendar 文件（不是 UTF-8 文字）";
    std::string_view body = text;
    if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
    body = TrimBlank(body);
    if (!StartsWithNoCase(body, "BEGIN:VCALENDAR"))
        return "不是 iCalendar 文件（开头不是 BEGIN:VCALENDAR）";
    if (body.size() < 13 || !StartsWithNoCase(body.substr(body.size() - 13), "END:VCALENDAR"))
        return "文件不完整（结尾缺少 END:VCALENDAR）";
    return "";
}

namespace {

// The parser keeps a line's first hundred parameters and reads the rest as its value. A line
// with more than a few dozen (no real one has) keeps one of each standard parameter and none
// of the others (which a reader may ignore), so that parameters never become text.
constexpr size_t kMostParameters = 40;

bool StandardParameter(std::string_view name) {
    static const char* const kNames[] = {
        "ALTREP",  "CN",     "CUTYPE",   "DELEGATED-FROM", "DELEGATED-TO", "DIR",   "ENCODING",
        "FMTTYPE", "FBTYPE", "LANGUAGE", "MEMBER",         "PARTSTAT",     "RANGE", "RELATED",
        "RELTYPE", "ROLE",   "RSVP",     "SENT-BY",        "TZID",         "VALUE", "CHARSET",
        "DISPLAY", "EMAIL",  "FEATURE",  "LABEL"};
    for (const char* n : kNames)
        if (name.size() == std::strlen(n) && StartsWithNoCase(name, n)) return true;
    return false;
}
}  // namespace

namespace {

// The line (unfolded) rewritten when it has too many parameters; nothing when it is fine.
std::optional<std::string> TamedLine(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && line[at] != ';' && line[at] != ':') ++at;
    if (at >= line.size() || line[at] == ':') return std::nullopt;
    std::vector<std::string_view> params;
    while (at < line.size() && line[at] == ';') {
        const size_t from = ++at;
        bool quoted = false;
        while (at < line.size() && (quoted || (line[at] != ';' && line[at] != ':'))) {
            if (line[at] == '"') quoted = !quoted;
            ++at;
        }
        params.push_back(line.substr(from, at - from));
    }
    if (params.size() <= kMostParameters) return std::nullopt;
    const std::string_view name = line.substr(0, line.find(';'));
    std::string out(name);
    std::set<std::string> seen;
    for (std::string_view p : params) {
        const std::string_view pname = p.substr(0, p.find('='));
        std::string upper(pname);
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!StandardParameter(pname) || !seen.insert(upper).second) continue;
        out += ';';
        out += p;
    }
    out += line.substr(at);  // ":" and the value (nothing when the line has none)
    return out;
}
}  // namespace

// The text with every line of too many parameters tamed.
std::string TameParameters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        // One content line with its folded continuations.
        size_t end = at;
        std::string unfolded;
        for (;;) {
            size_t nl = text.find('\n', end);
            if (nl == std::string_view::npos) nl = text.size();
            std::string_view piece = text.substr(end, nl - end);
            if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
            if (end != at) piece.remove_prefix(1);  // the folding blank
            unfolded += piece;
            end = nl < text.size() ? nl + 1 : nl;
            if (end >= text.size() || (text[end] != ' ' && text[end] != '\t')) break;
        }
        if (const auto tamed = TamedLine(unfolded)) {
            out += *tamed;
            out += "\r\n";
        } else {
            out += text.substr(at, end - at);
        }
        at = end;
    }
    return out;
}

// One line of text: control characters become blanks, blanks at the ends go.
std::string OneLine(std::string_view s) {
    std::string out;
    const std::string clean = SanitizeUtf8(s);
    for (size_t i = 0; i < clean.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(clean[i]);
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && i + 1 < clean.size() &&
                   static_cast<unsigned char>(clean[i + 1]) < 0xA0) {
            out += ' ';  // U+0080..U+009F
            ++i;
        } else {
            out += clean[i];
        }
    }
    return std::string(TrimBlank(out));
}

// Several lines joined by CR LF, as 内容 keeps them; other control characters are dropped.
std::string Lines(std::string_view s) {
    std::string out;
    const std::string clean = SanitizeUtf8(s);
    for (size_t i = 0; i < clean.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(clean[i]);
        if (c == '\r') {
            if (i + 1 < clean.size() && clean[i + 1] == '\n') ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else if (c == '\t') {
            out += ' ';
        } else if (c < 0x20 || c == 0x7F) {
        } else if (c == 0xC2 && i + 1 < clean.size() &&
                   static_cast<unsigned char>(clean[i + 1]) < 0xA0) {
            ++i;
        } else {
            out += clean[i];
        }
    }
    return out;
}

// A text that names an address by its scheme (file:, javascript:, http: ...), not a path.
bool HasScheme(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' ||
                            s[i] == '-' || s[i] == '.'))
        ++i;
    return i >= 2 && i < s.size() && s[i] == ':' && std::isalpha(static_cast<unsigned char>(s[0]));
}

// ---- times ------------------------------------------------------------------------------

namespace {

// The machine's zone name, for a TZID that names it.
std::string LocalZoneName() {
    if (const char* tz = std::getenv("TZ"); tz && *tz) return *tz == ':' ? tz + 1 : tz;
    std::ifstream in("/etc/timezone");
    std::string name;
    std::getline(in, name);
    return std::string(TrimBlank(name));
}
}  // namespace

icaltimetype MachineTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    icaltimetype t = icaltime_null_time();
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

namespace {

long MachineOffset(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return local.tm_gmtoff;
}

// The zone a TZID names: the file's own VTIMEZONE of that name, else the zone of that name
// (a Windows name read through the CLDR table).
icaltimezone* ZoneNamed(icalproperty* prop, const char* name) {
    for (icalcomponent* c = icalproperty_get_parent(prop); c; c = icalcomponent_get_parent(c))
        if (icalcomponent_isa(c) == ICAL_VCALENDAR_COMPONENT) {
            if (icaltimezone* own = icalcomponent_get_timezone(c, name)) return own;
            break;
        }
    const std::string_view windows = ZoneOfWindowsName(name);
    const std::string zone = windows.empty() ? std::string(name) : std::string(windows);
    return icaltimezone_get_builtin_timezone(zone.c_str());
}

// Whether the zone and the machine's are apart by the same offset over ten years from t (the
// span a recurring record is read for): then its times are the machine's times moved once.
bool SameOffsetsFrom(icaltimezone* zone, icaltimetype t) {
    icaltimetype utc = t;
    icaltimezone_convert_time(&utc, zone, icaltimezone_get_utc_timezone());
    const std::time_t start = icaltime_as_timet(utc);
    long apart = 0;
    for (int step = 0; step <= 10 * 24; ++step) {  // about every fifteen days
        const std::time_t when = start + static_cast<std::time_t>(step) * 15 * 86400 + 3600;
        icaltimetype there =
            icaltime_from_timet_with_zone(when, 0, icaltimezone_get_utc_timezone());
        int daylight = 0;
        const long zoneOffset = icaltimezone_get_utc_offset_of_utc_time(zone, &there, &daylight);
        const long difference = MachineOffset(when) - zoneOffset;
        if (step == 0) apart = difference;
        if (difference != apart) return false;
    }
    return true;
}
}  // namespace

// A date-time as a local day and time; why not, in reason. A time of another zone is the
// machine's time of the same moment (a recurring one only where the two zones keep the same
// offsets over its span, and its day stays the same); what changed goes to changes.
std::optional<Moment> LocalMoment(icalproperty* prop, bool recurring, std::string& reason,
                                  std::string* changes) {
    icaltimetype t = icalproperty_get_dtstart(prop);
    if (icalproperty_isa(prop) == ICAL_DTEND_PROPERTY) t = icalproperty_get_dtend(prop);
    if (icalproperty_isa(prop) == ICAL_EXDATE_PROPERTY) t = icalproperty_get_exdate(prop);
    if (icalproperty_isa(prop) == ICAL_RECURRENCEID_PROPERTY)
        t = icalproperty_get_recurrenceid(prop);
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) {
        reason = "日期无法读取";
        return std::nullopt;
    }
    if (icalparameter* tzid = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER)) {
        const char* name = icalparameter_get_tzid(tzid);
        const std::string local = LocalZoneName();
        const std::string_view windows = name ? ZoneOfWindowsName(name) : std::string_view();
        const bool here = name && (local == name || (!windows.empty() && local == windows));
        if (!here && !t.is_date) {
            icaltimezone* zone = name ? ZoneNamed(prop, name) : nullptr;
            if (!zone) {
                reason = std::string("时区 ") + OneLine(name ? name : "") + " 无法识别";
                return std::nullopt;
            }
            if (recurring && !SameOffsetsFrom(zone, t)) {
                reason = std::string("时区 ") + OneLine(name) +
                         " 与本机的时区相差的时间会变（夏令时），重复的日程无法换成本机的时间";
                return std::nullopt;
            }
            icaltimetype utc = t;
            icaltimezone_convert_time(&utc, zone, icaltimezone_get_utc_timezone());
            const icaltimetype mine = MachineTime(icaltime_as_timet(utc));
            if (recurring && (mine.year != t.year || mine.month != t.month || mine.day != t.day)) {
                reason = std::string("时区 ") + OneLine(name) +
                         " 的时间换成本机的时间后落在另一天，重复规则无法跟着换";
                return std::nullopt;
            }
            if (changes && changes->find("时区") == std::string::npos)
                *changes += std::string(changes->empty() ? "" : "；") + "时间从时区 " +
                            OneLine(name) + " 换成了本机的时间";
            t = mine;
        }
    } else if (icaltime_is_utc(t)) {
        if (recurring) {
            reason = "重复的日程用了世界时（UTC），换成本地时间后会随夏令时变化";
            return std::nullopt;
        }
        t = MachineTime(icaltime_as_timet(t));
    }
    const auto day = TryEncodeDate(t.year, t.month, t.day);
    if (!day || t.year < 1 || t.year > 9999) {
        reason = "日期超出范围";
        return std::nullopt;
    }
    if (!t.is_date && (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 ||
                       t.second > 60)) {
        reason = "时间超出范围";
        return std::nullopt;
    }
    Moment m;
    m.day = *day;
    m.isDate = t.is_date;
    if (!t.is_date) m.time = EncodeTime(t.hour, t.minute, t.second > 59 ? 59 : t.second);
    return m;
}

// ---- rules ------------------------------------------------------------------------------

namespace {

std::vector<int> Values(const short* array, int size) {
    std::vector<int> v;
    for (int i = 0; i < size && array[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) v.push_back(array[i]);
    return v;
}

// The day of month our rule keeps for a BYMONTHDAY part (with BYSETPOS): 1..28 as they
// stand, 29..31 only in the form that moves to the last day of a short month, as ours does.
std::optional<int> MadeStartDay(const std::vector<int>& days, const std::vector<int>& setpos,
                                int dtstartDay, std::string& reason) {
    if (days.empty() && setpos.empty()) {
        if (dtstartDay <= 28) return dtstartDay;
        reason = "29 日以后的日子在短月里被跳过，而这里的日程在短月里落在月末";
        return std::nullopt;
    }
    if (days.size() == 1 && setpos.empty()) {
        if (days[0] >= 1 && days[0] <= 28) return days[0];
        if (days[0] == -1) return 31;
        reason = "29 日以后的日子在短月里被跳过，而这里的日程在短月里落在月末";
        return std::nullopt;
    }
    // BYMONTHDAY=28,...,d;BYSETPOS=-1: the d-th, or the last day a short month has.
    bool run = setpos.size() == 1 && setpos[0] == -1 && days.size() >= 2 && days.size() <= 4;
    for (size_t i = 0; run && i < days.size(); ++i) run = days[i] == 28 + static_cast<int>(i);
    if (run) return days.back();
    reason = "每月的日子规则无法表示";
    return std::nullopt;
}
}  // namespace

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

namespace {}  // namespace
const char* const kGlyphs[] = {"", "日", "一", "二", "三", "四", "五", "六"};

std::optional<Mapped> MapRule(const icalrecurrencetype& rr, DateValue dtstart,
                              const LunarYearList& lunar, std::string& reason) {
    if (rr.count > 0) {
        reason = "规则有次数限制（COUNT）";
        return std::nullopt;
    }
    if (!icaltime_is_null_time(rr.until)) {
        reason = "规则有结束日期（UNTIL）";
        return std::nullopt;
    }
    if (rr.freq == ICAL_SECONDLY_RECURRENCE || rr.freq == ICAL_MINUTELY_RECURRENCE ||
        rr.freq == ICAL_HOURLY_RECURRENCE) {
        reason = "以小时、分钟或秒重复";
        return std::nullopt;
    }
    if (!Values(rr.by_second, ICAL_BY_SECOND_SIZE).empty() ||
        !Values(rr.by_minute, ICAL_BY_MINUTE_SIZE).empty() ||
        !Values(rr.by_hour, ICAL_BY_HOUR_SIZE).empty() ||
        !Values(rr.by_year_day, ICAL_BY_YEARDAY_SIZE).empty() ||
        !Values(rr.by_week_no, ICAL_BY_WEEKNO_SIZE).empty()) {
        reason = "规则按小时、分钟、秒、年中第几天或第几周重复";
        return std::nullopt;
    }
    const std::vector<int> byDay = Values(rr.by_day, ICAL_BY_DAY_SIZE);
    const std::vector<int> byMonthDay = Values(rr.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const std::vector<int> byMonth = Values(rr.by_month, ICAL_BY_MONTH_SIZE);
    const std::vector<int> bySetPos = Values(rr.by_set_pos, ICAL_BY_SETPOS_SIZE);
    const CivilDate d = DecodeDate(dtstart);
    const int weekday = DayOfWeek(dtstart);
    Mapped m;

    const std::string rscale = rr.rscale ? rr.rscale : "";
    if (!rscale.empty() && rscale != "GREGORIAN" && rscale != "gregorian") {
        if (rscale != "CHINESE" && rscale != "chinese") {
            reason = "历法 " + OneLine(rscale) + " 无法表示";
            return std::nullopt;
        }
        m.lunar = true;
        // Our lunar records take a 30th to the last day of a 29-day month and a leap month's
        // day to the ordinary month in years without it: SKIP=BACKWARD. A rule without SKIP
        // (OMIT) is taken as well, as the nearest we keep.
        const bool backward = rr.skip == ICAL_SKIP_BACKWARD;
        // BYMONTH=6,6L: both months.
        const bool bothMonths =
            byMonth.size() == 2 &&
            icalrecurrencetype_month_month(static_cast<short>(byMonth[0])) ==
                icalrecurrencetype_month_month(static_cast<short>(byMonth[1])) &&
            icalrecurrencetype_month_is_leap(static_cast<short>(byMonth[0])) !=
                icalrecurrencetype_month_is_leap(static_cast<short>(byMonth[1]));
        if (rr.interval != 1 || !byDay.empty() || !bySetPos.empty() ||
            (rr.skip != ICAL_SKIP_OMIT && !backward) || byMonthDay.size() > 1 ||
            (byMonth.size() > 1 && !bothMonths)) {
            reason = "农历规则无法表示（只能是每年或每月的同一天）";
            return std::nullopt;
        }
        const auto at = lunar.Lookup(dtstart);
        if (!at) {
            reason = "开始日期不在农历年表的范围内";
            return std::nullopt;
        }
        // The rule's day: DTSTART's, or a 30th that DTSTART's short month ends before.
        const int day = byMonthDay.empty() ? at->day : byMonthDay[0];
        const bool shortMonthEnd =
            !lunar.Lookup(dtstart + 1) || lunar.Lookup(dtstart + 1)->day == 1;
        if (day != at->day && !(backward && day == 30 && at->day == 29 && shortMonthEnd)) {
            reason = "开始日期的农历日子与规则不符";
            return std::nullopt;
        }
        // A 30th in a 29-day month: its last day (BACKWARD) or that year skipped (OMIT).
        m.lunarChoice.missing =
            day == 30 && !backward ? MissingDayChoice::SkipYear : MissingDayChoice::LastDay;
        if (rr.freq == ICAL_MONTHLY_RECURRENCE && byMonth.empty()) {
            m.monthly = std::string(kLunar);
            m.lunarMeaning = LunarMeaning{at->month, day, at->leap};
            return m;
        }
        if (rr.freq == ICAL_YEARLY_RECURRENCE && bothMonths) {
            if (icalrecurrencetype_month_month(static_cast<short>(byMonth[0])) != at->month) {
                reason = "开始日期的农历月份与规则不符";
                return std::nullopt;
            }
            m.yearly = std::string(kLunar);
            m.lunarMeaning = LunarMeaning{at->month, day, at->leap};
            m.lunarChoice.leap = LeapMonthChoice::Both;
            return m;
        }
        if (rr.freq == ICAL_YEARLY_RECURRENCE) {
            bool leap = false;
            if (!byMonth.empty()) {
                leap = icalrecurrencetype_month_is_leap(static_cast<short>(byMonth[0]));
                if (leap && !backward) {
                    reason =
                        "只在闰月重复的规则无法表示（这里的农历每年日程在没有闰月的年份落在正月份"
                        "）";
                    return std::nullopt;
                }
                if (icalrecurrencetype_month_month(static_cast<short>(byMonth[0])) != at->month ||
                    (at->leap && !leap)) {
                    reason = "开始日期的农历月份与规则不符";
                    return std::nullopt;
                }
            } else {
                leap = at->leap;
            }
            m.yearly = std::string(kLunar);
            m.lunarMeaning = LunarMeaning{at->month, day, leap};
            m.lunarChoice.leap =
                leap ? LeapMonthChoice::LeapElseOrdinary : LeapMonthChoice::OrdinaryOnly;
            return m;
        }
        reason = "农历规则无法表示";
        return std::nullopt;
    }
    if (rr.skip != ICAL_SKIP_OMIT) {
        reason = "规则的 SKIP 无法表示";
        return std::nullopt;
    }

    auto plainDays = [&](unsigned& bits) {
        bits = 0;
        for (int v : byDay) {
            if (icalrecurrencetype_day_position(static_cast<short>(v)) != 0) return false;
            bits |= 1u << icalrecurrencetype_day_day_of_week(static_cast<short>(v));
        }
        return true;
    };
    // One n-th weekday (BYDAY=2FR), or the "0th" form BYMONTHDAY=1 with the other six days.
    auto nthWeekday = [&](int month) -> std::optional<Mapped> {
        if (!bySetPos.empty()) return std::nullopt;
        if (byDay.size() == 1 && byMonthDay.empty()) {
            const int pos = icalrecurrencetype_day_position(static_cast<short>(byDay[0]));
            const int wd = icalrecurrencetype_day_day_of_week(static_cast<short>(byDay[0]));
            if (pos < 1 || pos > 5 || wd != weekday) return std::nullopt;
            Mapped n;
            n.weekly = kGlyphs[wd];
            n.tag = "【" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "月第" +
                    std::to_string(pos) + "个】";
            return n;
        }
        unsigned bits = 0;
        if (byDay.size() == 6 && byMonthDay.size() == 1 && byMonthDay[0] == 1 && plainDays(bits)) {
            int missing = 1;
            while (missing <= 7 && (bits & (1u << missing))) ++missing;
            Mapped n;
            n.weekly = kGlyphs[missing];
            n.tag = "【" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "月第0个】";
            if (missing != weekday) return std::nullopt;
            return n;
        }
        return std::nullopt;
    };

    switch (rr.freq) {
        case ICAL_DAILY_RECURRENCE:
            if (!byDay.empty() || !byMonthDay.empty() || !byMonth.empty() || !bySetPos.empty())
                break;
            if (rr.interval < 1 || rr.interval > 99) {
                reason = "间隔天数超出 1 到 99";
                return std::nullopt;
            }
            m.daily = rr.interval == 1 ? std::string(kMark) : std::to_string(rr.interval);
            return m;
        case ICAL_WEEKLY_RECURRENCE: {
            unsigned bits = 0;
            if (!byMonthDay.empty() || !byMonth.empty() || !bySetPos.empty() || !plainDays(bits))
                break;
            if (rr.interval > 1) {
                // Every other (or n-th) week on DTSTART's weekday is every 7n days.
                if (rr.interval > 14 || (bits != 0 && bits != (1u << weekday))) {
                    reason = rr.interval > 14 ? "间隔超过 14 周"
                                              : "隔几周重复的规则只能落在开始日期的星期几";
                    return std::nullopt;
                }
                m.daily = std::to_string(7 * rr.interval);
                return m;
            }
            if (rr.interval != 1) break;
            if (byDay.empty()) bits = 1u << weekday;
            for (int w = 1; w <= 7; ++w)
                if (bits == (1u << w)) m.weekly = kGlyphs[w];
            if (m.weekly.empty()) {
                for (std::string_view code : {kMondayToFriday, kMondayToSaturday, kWeekend})
                    if (bits == WeekdayBits(code)) m.weekly = std::string(code);
            }
            if (m.weekly.empty()) {
                reason = "这一组星期几无法表示（只能是一天、一至五、一至六或六至日）";
                return std::nullopt;
            }
            return m;
        }
        case ICAL_MONTHLY_RECURRENCE: {
            // The "0th" weekday of every month as we write it: every first of the month but
            // March's, whose leap years' come as RDATEs.
            if (rr.interval == 1 &&
                byMonth == std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12} &&
                byMonthDay == std::vector<int>{1} && byDay.empty() && bySetPos.empty() &&
                d.day == 1) {
                m.weekly = kGlyphs[weekday == 1 ? 7 : weekday - 1];  // the window's
                m.tag = "【00月第0个】";
                m.dayBefore = true;
                m.leapMarchFirsts = true;
                return m;
            }
            if ((rr.interval != 1 && rr.interval != 3) || !byMonth.empty()) break;
            if (rr.interval == 1 && !byDay.empty()) {
                if (auto n = nthWeekday(0)) return n;
                break;
            }
            if (!byDay.empty()) break;
            if (bySetPos.empty() && byMonthDay.size() >= 2) {
                // The days of a window listed (25,...,30,-1: the 25th to the month's end), as
                // a window past the 28th is written: cut at a short month's end.
                std::vector<int> run = byMonthDay;
                const bool toEnd = run.back() == -1;
                if (toEnd) run.pop_back();
                bool consecutive = !run.empty() && run.front() >= 1 && run.back() <= 30 &&
                                   (!toEnd || run.back() == 30);
                for (size_t i = 1; consecutive && i < run.size(); ++i)
                    consecutive = run[i] == run[i - 1] + 1;
                const int first = consecutive ? run.front() : 0;
                if (consecutive && d.day == std::min(first, DaysInMonth(d.year, d.month))) {
                    m.startDay = first;
                    m.endDay = toEnd ? 31 : run.back();
                    if (rr.interval == 1)
                        m.monthly = std::string(kMark);
                    else
                        m.yearly = std::string(kQuarterly);
                    return m;
                }
            }
            const auto day = MadeStartDay(byMonthDay, bySetPos, d.day, reason);
            if (!day) return std::nullopt;
            if (d.day != std::min(*day, DaysInMonth(d.year, d.month))) {
                reason = "开始日期不在规则的日子上";
                return std::nullopt;
            }
            m.startDay = *day;
            if (rr.interval == 1)
                m.monthly = std::string(kMark);
            else
                m.yearly = std::string(kQuarterly);
            return m;
        }
        case ICAL_YEARLY_RECURRENCE: {
            if (rr.interval != 1 || byMonth.size() > 1) break;
            const int month = byMonth.empty() ? d.month : byMonth[0];
            if (month != d.month) {
                reason = "开始日期不在规则的月份里";
                return std::nullopt;
            }
            if (!byDay.empty()) {
                if (auto n = nthWeekday(month)) return n;
                break;
            }
            // Every day of a month but February 29 is there every year; that one is the
            // 28th in other years here, and skipped by the plain rule.
            const int longest = month == 2 ? 29 : DaysInMonth(2000, month);
            std::optional<int> day;
            if (bySetPos.empty() && byMonthDay.size() <= 1) {
                const int v = byMonthDay.empty() ? d.day : byMonthDay[0];
                if (v == -1)
                    day = longest;
                else if (v >= 1 && v <= longest && !(month == 2 && v == 29))
                    day = v;
                else
                    reason = month == 2 && v == 29
                                 ? "2 月 29 日的规则在平年被跳过，而这里的日程在平年落在 2 月 28 日"
                                 : "规则的日子在这个月里不存在";
            } else {
                day = MadeStartDay(byMonthDay, bySetPos, d.day, reason);
            }
            if (!day) return std::nullopt;
            if (d.day != std::min(*day, DaysInMonth(d.year, d.month))) {
                reason = "开始日期不在规则的日子上";
                return std::nullopt;
            }
            m.startDay = *day;
            m.yearly = std::string(kMark);
            return m;
        }
        default:
            break;
    }
    if (reason.empty()) reason = "重复规则无法表示";
    return std::nullopt;
}
}  // namespace quillet::exchange
