#include "calendar/holidays.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

namespace quillet {

// The shipped files' texts, generated at configure time (shipped_holidays.cpp.in).
struct ShippedHolidayFile {
    int year;
    std::string_view text;
};
extern const std::vector<ShippedHolidayFile>& ShippedHolidayFiles();

namespace {

using nlohmann::json;

std::atomic<uint64_t> gVersions{0};

uint64_t NextVersion() {
    return ++gVersions;
}

int32_t DayNumber(DateValue day) {
    const double d = std::floor(day);
    if (!std::isfinite(d) || d < INT32_MIN || d > INT32_MAX) return INT32_MIN;
    return static_cast<int32_t>(d);
}

// "YYYY-MM-DD" strictly, as the files write it.
std::optional<CivilDate> ReadIsoDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    auto num = [&](size_t at, size_t n) { return std::stoi(text.substr(at, n)); };
    CivilDate c{num(0, 4), num(5, 2), num(8, 2)};
    if (!TryEncodeDate(c.year, c.month, c.day)) return std::nullopt;
    return c;
}

HolidayYearParse Refuse(std::string reason) {
    HolidayYearParse r;
    r.problem = std::move(reason);
    return r;
}

}  // namespace

std::string_view DayMarkText(DayMark mark) {
    switch (mark) {
        case DayMark::kOff:
            return "休";
        case DayMark::kWorked:
            return "班";
        case DayMark::kNone:
            break;
    }
    return "";
}

int HolidayFileYear(std::string_view fileName) {
    if (fileName.size() != 9 || fileName.substr(4) != ".json") return 0;
    int year = 0;
    for (char c : fileName.substr(0, 4)) {
        if (c < '0' || c > '9') return 0;
        year = year * 10 + (c - '0');
    }
    return year;
}

namespace {
HolidayYearParse ParseChecked(std::string_view bytes, int expectedYear);
}  // namespace

HolidayYearParse ParseHolidayYear(std::string_view bytes, int expectedYear) {
    try {
        return ParseChecked(bytes, expectedYear);
    } catch (const std::exception& e) {
        return Refuse(std::string("无法读取：") + e.what());
    }
}

namespace {
HolidayYearParse ParseChecked(std::string_view bytes, int expectedYear) {
    json doc;
    try {
        doc = json::parse(bytes.begin(), bytes.end());
    } catch (const json::parse_error& e) {
        return Refuse("不是有效的 JSON 文本（第 " + std::to_string(e.byte) + " 个字节附近）");
    }
    if (!doc.is_object()) return Refuse("内容不是一个 JSON 对象");
    const auto yearIt = doc.find("year");
    if (yearIt == doc.end() || !yearIt->is_number_integer())
        return Refuse("缺少整数的 \"year\"（年份）");
    const auto yearValue = yearIt->get<int64_t>();
    if (yearValue < 1901 || yearValue > 2099)
        return Refuse("年份 " + std::to_string(yearValue) + " 不在 1901 到 2099 之间");
    const int year = static_cast<int>(yearValue);
    if (expectedYear != 0 && year != expectedYear)
        return Refuse("文件名是 " + std::to_string(expectedYear) + " 年，内容却是 " +
                      std::to_string(year) + " 年的安排");
    const auto daysIt = doc.find("days");
    if (daysIt == doc.end() || !daysIt->is_array()) return Refuse("缺少 \"days\"（日期列表）");

    const DateValue first = EncodeDate(year - 1, 12, 1);
    const DateValue last = EncodeDate(year, 12, 31);
    HolidayYear out;
    out.year = year;
    size_t position = 0;
    for (const json& item : *daysIt) {
        ++position;
        const std::string at = "第 " + std::to_string(position) + " 项";
        if (!item.is_object()) return Refuse(at + "不是一个对象");
        const auto name = item.find("name");
        const auto date = item.find("date");
        const auto off = item.find("isOffDay");
        if (name == item.end() || !name->is_string() || name->get<std::string>().empty())
            return Refuse(at + "缺少节日名称 \"name\"");
        if (date == item.end() || !date->is_string()) return Refuse(at + "缺少日期 \"date\"");
        if (off == item.end() || !off->is_boolean())
            return Refuse(at + "缺少 \"isOffDay\"（true 或 false）");
        const std::string dateText = date->get<std::string>();
        const std::optional<CivilDate> c = ReadIsoDate(dateText);
        if (!c) return Refuse(at + "的日期 \"" + dateText + "\" 不是 YYYY-MM-DD 形式的日期");
        const DateValue day = EncodeDate(c->year, c->month, c->day);
        if (day < first || day > last)
            return Refuse("日期 " + dateText + " 不属于 " + std::to_string(year) + " 年的安排");
        out.days.push_back(HolidayDay{DayNumber(day), off->get<bool>(), name->get<std::string>()});
    }
    std::stable_sort(out.days.begin(), out.days.end(),
                     [](const HolidayDay& a, const HolidayDay& b) { return a.day < b.day; });
    for (size_t i = 1; i < out.days.size(); ++i) {
        if (out.days[i].day == out.days[i - 1].day) {
            const CivilDate c = DecodeDate(out.days[i].day);
            char text[16];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
            return Refuse("日期 " + std::string(text) + " 出现了两次");
        }
    }
    HolidayYearParse r;
    r.year = std::move(out);
    return r;
}
}  // namespace

const HolidayCalendar& HolidayCalendar::Shipped() {
    static const HolidayCalendar shipped = [] {
        HolidayCalendar c;
        for (const ShippedHolidayFile& f : ShippedHolidayFiles()) {
            HolidayYearParse p = ParseHolidayYear(f.text, f.year);
            if (p.year) c.put(std::move(*p.year));
        }
        return c;
    }();
    return shipped;
}

void HolidayCalendar::put(HolidayYear year) {
    const int y = year.year;
    years_[y] = std::move(year);
    index();
}

void HolidayCalendar::index() {
    entries_.clear();
    // Later years first, so that the first entry of a day is the later year's.
    for (auto it = years_.rbegin(); it != years_.rend(); ++it)
        entries_.insert(entries_.end(), it->second.days.begin(), it->second.days.end());
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const HolidayDay& a, const HolidayDay& b) { return a.day < b.day; });
    entries_.erase(
        std::unique(entries_.begin(), entries_.end(),
                    [](const HolidayDay& a, const HolidayDay& b) { return a.day == b.day; }),
        entries_.end());
    version_ = NextVersion();
}

namespace {
template <typename Entries>
auto FindEntry(const Entries& entries, DateValue day) -> const HolidayDay* {
    const int32_t n = DayNumber(day);
    const auto it = std::lower_bound(entries.begin(), entries.end(), n,
                                     [](const HolidayDay& e, int32_t d) { return e.day < d; });
    return it != entries.end() && it->day == n ? &*it : nullptr;
}
}  // namespace

DayMark HolidayCalendar::mark(DateValue day) const {
    const HolidayDay* e = FindEntry(entries_, day);
    if (!e) return DayMark::kNone;
    return e->off ? DayMark::kOff : DayMark::kWorked;
}

std::string_view HolidayCalendar::name(DateValue day) const {
    const HolidayDay* e = FindEntry(entries_, day);
    return e ? std::string_view(e->name) : std::string_view();
}

bool HolidayCalendar::isWorkday(DateValue day) const {
    switch (mark(day)) {
        case DayMark::kOff:
            return false;
        case DayMark::kWorked:
            return true;
        case DayMark::kNone:
            break;
    }
    const int weekday = DayOfWeek(day);
    return weekday >= 2 && weekday <= 6;
}

DateValue HolidayCalendar::workdayFrom(DateValue day) const {
    DateValue d = std::floor(day);
    // The longest run of days without a working day in any arrangement is far below this.
    for (int i = 0; i < 60 && !isWorkday(d); ++i) d += 1;
    return d;
}

std::vector<int> HolidayCalendar::years() const {
    std::vector<int> out;
    for (const auto& [year, _] : years_) out.push_back(year);
    return out;
}

const HolidayYear* HolidayCalendar::yearOf(int year) const {
    const auto it = years_.find(year);
    return it == years_.end() ? nullptr : &it->second;
}

namespace {
struct InForce {
    std::mutex lock;
    std::vector<std::unique_ptr<const HolidayCalendar>> kept;
    std::atomic<const HolidayCalendar*> current{nullptr};
};
InForce& TheInForce() {
    static InForce holder;
    return holder;
}
}  // namespace

const HolidayCalendar& HolidaysInForce() {
    const HolidayCalendar* c = TheInForce().current.load(std::memory_order_acquire);
    return c ? *c : HolidayCalendar::Shipped();
}

void PutHolidaysInForce(HolidayCalendar calendar) {
    InForce& holder = TheInForce();
    std::lock_guard guard(holder.lock);
    const HolidayCalendar* now = holder.current.load();
    if (now ? *now == calendar : calendar == HolidayCalendar::Shipped()) return;
    holder.kept.push_back(std::make_unique<const HolidayCalendar>(std::move(calendar)));
    holder.current.store(holder.kept.back().get(), std::memory_order_release);
}

}  // namespace quillet
