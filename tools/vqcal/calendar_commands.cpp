// vqcal month and vqcal days: the Gregorian month as a grid with lunar day names, and one
// tab-separated line per day with its lunar date, solar term and festivals.
#include <algorithm>
#include <ostream>
#include <string>

#include "calendar/calendar.h"
#include "calendar/holidays.h"
#include "core/helpers.h"
#include "data/holiday_files.h"
#include "tools/vqcal/arguments.h"
#include "tools/vqcal/command.h"
#include "tools/vqcal/terminal_text.h"

namespace quillet::vqcal {
namespace {

// A cell of the month grid: a day name and two blanks; a month with days of a leap month, whose
// names carry 闰 ("闰初八"), has wider cells.
constexpr int kCellWidth = 6;
constexpr int kLeapCellWidth = 8;

// Terminal columns of a text: CJK characters take two, ASCII one.
int DisplayWidth(std::string_view text) {
    int width = 0;
    for (size_t i = 0; i < text.size();
         i += Utf8SequenceLength(static_cast<unsigned char>(text[i])))
        width += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
    return width;
}

std::string PadLeft(std::string_view text, int width) {
    return std::string(static_cast<size_t>(std::max(0, width - DisplayWidth(text))), ' ') +
           std::string(text);
}

std::string RightTrimmed(std::string s) {
    return s.erase(s.find_last_not_of(' ') + 1);
}

std::string TwoDigits(int v) {
    return ZeroPadLeft(std::to_string(v), 2);
}

// The texts printed for one day, in the order of the days output.
struct DayTexts {
    std::string lunar;
    std::string term;  // without the trailing blank; empty when none
    std::string festival;
    std::string lunarFestival;
    std::string mark;  // 休, 班 or empty
};

DayTexts TextsOf(const LunarYearList& list, DateValue day) {
    return {LunarDisplayText(list, day), Trim(SolarTermName(day)), getjr(kGregorianFestivals, day),
            getjr(kLunarFestivals, day, list),
            std::string(DayMarkText(HolidaysInForce().mark(day)))};
}

int RunMonth(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.size() > 1) return kExitUsage;
    YearMonth ym;
    if (args.empty()) {
        const CivilDate today = DecodeDate(ctx.clock.now());
        ym = {today.year, today.month};
    } else if (auto parsed = ParseYearMonth(args[0])) {
        ym = *parsed;
    } else {
        ctx.err << "vqcal: 月份应写作 YYYY-MM：" << TerminalText(args[0]) << "\n";
        return kExitUsage;
    }
    const DateValue first = EncodeDate(ym.year, ym.month, 1);
    const int days = DaysInMonth(ym.year, ym.month);
    int cellWidth = kCellWidth;
    for (int d = 0; d < days; ++d)
        if (const auto lunar = ctx.lunarList.Lookup(first + d); lunar && lunar->leap)
            cellWidth = kLeapCellWidth;

    const std::string title = std::to_string(ym.year) + "年" + TwoDigits(ym.month) + "月";
    ctx.out << PadLeft(title, (7 * cellWidth + DisplayWidth(title)) / 2) << "\n";
    std::string header;
    for (const char* glyph : {"日", "一", "二", "三", "四", "五", "六"})
        header += PadLeft(glyph, cellWidth - 2) + "  ";
    ctx.out << RightTrimmed(header) << "\n";

    // Rows of seven cells, Sunday first: the day number over its lunar day name.
    const int lead = DayOfWeek(first) - 1;
    for (int start = 1 - lead; start <= days; start += 7) {
        std::string numbers, names;
        for (int d = start; d < start + 7; ++d) {
            std::string number, name;
            if (d >= 1 && d <= days) {
                // The day's 休 or 班 right after its number.
                number = std::to_string(d) +
                         std::string(DayMarkText(HolidaysInForce().mark(first + d - 1)));
                if (const auto lunar = ctx.lunarList.Lookup(first + d - 1))
                    name = (lunar->leap ? "闰" : "") + LunarDayName(lunar->day);
            }
            numbers += PadLeft(number, cellWidth - 2) + "  ";
            names += PadLeft(name, cellWidth - 2) + "  ";
        }
        ctx.out << RightTrimmed(numbers) << "\n" << RightTrimmed(names) << "\n";
    }

    // The lunar dates of the month's first and last day; unlike the lunar date text, this line
    // tells a leap month from its ordinary month.
    auto lunarOf = [&](DateValue day) -> std::string {
        const auto lunar = ctx.lunarList.Lookup(day);
        if (!lunar) return "—";
        return ZeroPadLeft(std::to_string(lunar->year), 4) + "年" + (lunar->leap ? "闰" : "") +
               TwoDigits(lunar->month) + "月" + LunarDayName(lunar->day);
    };
    const DateValue last = first + days - 1;
    ctx.out << "\n农历：";
    if (!ctx.lunarList.Lookup(first) && !ctx.lunarList.Lookup(last)) {
        ctx.out << "本月不在农历年表的范围内\n";
    } else {
        ctx.out << lunarOf(first) << " 至 " << lunarOf(last) << "\n";
    }

    bool heading = false;
    for (int d = 1; d <= days; ++d) {
        const DayTexts t = TextsOf(ctx.lunarList, first + d - 1);
        std::string items;
        // The holiday's name on its days off, and on a worked weekend day "春节调休上班".
        std::string holidayText;
        if (!t.mark.empty()) {
            holidayText = std::string(HolidaysInForce().name(first + d - 1)) + " " + t.mark;
        }
        const std::string& holiday = holidayText;
        for (const std::string* s : {&t.term, &t.festival, &t.lunarFestival, &holiday}) {
            if (s->empty()) continue;
            if (!items.empty()) items += "  ";
            items += *s;
        }
        if (items.empty()) continue;
        if (!heading) ctx.out << "节气与节日：\n";
        heading = true;
        ctx.out << "  " << TwoDigits(ym.month) << "月" << TwoDigits(d) << "日  " << items << "\n";
    }
    return kExitOk;
}

int RunDays(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.size() != 2) return kExitUsage;
    const auto from = ParseIsoDate(args[0]);
    const auto to = ParseIsoDate(args[1]);
    if (!from || !to) {
        ctx.err << "vqcal: 日期应写作 YYYY-MM-DD：" << TerminalText(!from ? args[0] : args[1])
                << "\n";
        return kExitUsage;
    }
    if (*to < *from) {
        ctx.err << "vqcal: 结束日期早于开始日期\n";
        return kExitUsage;
    }
    std::string line;
    for (DateValue day = *from; day <= *to; day += 1) {
        const DayTexts t = TextsOf(ctx.lunarList, day);
        line = FormatDateSep(day, "-");
        for (const std::string* s : {&t.lunar, &t.term, &t.festival, &t.lunarFestival, &t.mark}) {
            line += '\t';
            line += *s;
        }
        line += '\n';
        ctx.out << line;
    }
    return kExitOk;
}

int RunHolidays(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.size() == 2 && args[0] == "import") {
        const HolidayImport done = ImportHolidayFile(args[1], ctx.holidayFolder);
        (done.ok ? ctx.out : ctx.err)
            << (done.ok ? "" : "vqcal: ") << TerminalText(done.message) << "\n";
        return done.ok ? kExitOk : kExitFailure;
    }
    if (!args.empty()) return kExitUsage;
    // The years known, each with its count of days off and worked days.
    const HolidayCalendar& holidays = HolidaysInForce();
    for (int year : holidays.years()) {
        int off = 0, worked = 0;
        for (const HolidayDay& d : holidays.yearOf(year)->days) (d.off ? off : worked) += 1;
        ctx.out << year << "\t休 " << off << " 天\t班 " << worked << " 天\n";
    }
    return kExitOk;
}

}  // namespace

std::vector<Command> CalendarCommands() {
    return {
        {"month", "[month] [YYYY-MM]", "一个月的日历（默认本月）：每天的农历日，下面列出节气和节日",
         RunMonth},
        {"days", "days FROM TO",
         "FROM 到 TO（YYYY-MM-DD）每天一行，以制表符分隔：\n"
         "日期、农历、节气（无则空）、公历节日、农历节日、休或班（无则空）",
         RunDays},
        {"holidays", "holidays [import FILE]",
         "列出已知节假日安排的年份；import：检查节假日安排文件 FILE\n"
         "（每年一个 JSON 文件）并复制到用户的 vqdown/holidays/，取代该年原有的安排",
         RunHolidays},
    };
}

}  // namespace quillet::vqcal
