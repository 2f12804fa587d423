#include "calendar/solar_terms.h"

#include <array>
#include <cmath>
#include <string_view>

#include "calendar/solar_term_table.h"

namespace quillet {
namespace {

constexpr std::array<std::string_view, 24> kTermNames = {
    "小寒 ", "大寒 ", "立春 ", "雨水 ", "惊蛰 ", "春分 ", "清明 ", "谷雨 ",
    "立夏 ", "小满 ", "芒种 ", "夏至 ", "小暑 ", "大暑 ", "立秋 ", "处暑 ",
    "白露 ", "秋分 ", "寒露 ", "霜降 ", "立冬 ", "小雪 ", "大雪 ", "冬至 "};

}  // namespace

int SolarTermIndex(int year, int month, int day) {
    if (year < kSolarTermFirstYear || year > kSolarTermLastYear || month < 1 || month > 12)
        return 0;
    const unsigned char b =
        kSolarTermTable[static_cast<size_t>((year - kSolarTermFirstYear) * 12 + (month - 1))];
    const int expected = day < 15 ? 15 - (b >> 4) : 15 + (b & 0x0F);
    if (day != expected) return 0;
    return day <= 15 ? 2 * month - 1 : 2 * month;
}

std::string SolarTermNameOf(int index) {
    if (index < 1 || index > 24) return " ";
    return std::string(kTermNames[index - 1]);
}

std::string SolarTermName(DateValue date) {
    if (!std::isfinite(date)) return " ";
    const CivilDate d = DecodeDate(std::floor(date));
    return SolarTermNameOf(SolarTermIndex(d.year, d.month, d.day));
}

}  // namespace quillet
