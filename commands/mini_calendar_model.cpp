#include "commands/mini_calendar_model.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"

namespace quillet::views {

int ChangheHeight(int lines) {
    const int h = 172 + 13 * lines;
    if (h < 230) return 230;
    return lines > 6 ? h + 12 : h;
}

namespace {

double Linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const Rgb& c) {
    return 0.2126 * Linear(c.red) + 0.7152 * Linear(c.green) + 0.0722 * Linear(c.blue);
}

}  // namespace

double ContrastRatio(const Rgb& a, const Rgb& b) {
    const double la = Luminance(a) + 0.05, lb = Luminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

int MiniLineHeight(int fontLineHeight) {
    return std::max(kMiniCalendarLineHeight, fontLineHeight);
}

int MiniCalendarHeight(int lines, int lineHeight) {
    // Below the last line the same few pixels changhe leaves below its 13-pixel lines.
    return std::max(ChangheHeight(lines), kMiniCalendarListTop + lines * lineHeight + 11);
}

Rgb MiniLineColour(const std::string& line) {
    if (ContainsText(line, "★★")) return kUrgentColour;
    if (ContainsText(line, "★")) return kFairlyUrgentColour;
    return kMiniLineText;
}

HideStep AutoHideStep(bool optionOn, const ScreenRect& window, ScreenPoint cursor,
                      int rememberedLeft, int screenTop) {
    const bool over = Contains(window, cursor);
    if (window.top < screenTop + 1 && !over) {
        if (optionOn) {
            const int docked = DockedTop(screenTop, window.height);
            if (window.top == docked) return {};
            return {HideStep::Move, docked, window.left};
        }
        const int hidden = HiddenTop(screenTop, window.height);
        if (window.top == hidden) return {};
        return {HideStep::Move, hidden, rememberedLeft};
    }
    if (over && window.top < screenTop) return {HideStep::Drop, screenTop, rememberedLeft};
    return {HideStep::KeepOnTop, window.top, window.left};
}

std::optional<int> RefreshRestart(bool overMonthGrid, int currentInterval) {
    if (overMonthGrid) return 10000;
    if (currentInterval == 101) return std::nullopt;
    return 101;
}

std::optional<ScreenRect> ScreenForLeft(const std::vector<ScreenRect>& screens, int left,
                                        int width) {
    for (const ScreenRect& s : screens)
        if (left >= s.left && left + width <= s.left + s.width) return s;
    return std::nullopt;
}

namespace {

ScreenRect PrimaryOf(const std::vector<ScreenRect>& screens, size_t primary) {
    if (screens.empty()) return ScreenRect{0, 0, 1024, 768};
    return screens[primary < screens.size() ? primary : 0];
}

int DefaultLeftOn(const ScreenRect& screen, int width) {
    return screen.left + DefaultCalendarLeft(screen.width, width);
}

}  // namespace

Placement PlaceMiniCalendar(bool toggled, bool optionOn, const std::vector<ScreenRect>& screens,
                            size_t primary, int width, int height, int& rememberedTop,
                            std::optional<int>& rememberedLeft) {
    const ScreenRect main = PrimaryOf(screens, primary);
    const int defaultLeft = DefaultLeftOn(main, width);
    int left = rememberedLeft.value_or(defaultLeft);
    // A left past the right edge, or on a screen that is gone, puts it back to the default.
    const std::optional<ScreenRect> on = ScreenForLeft(screens, left, width);
    const ScreenRect screen = on ? *on : main;
    if (!on) left = defaultLeft;
    int top = rememberedTop;
    if (top > screen.top + screen.height - height) top = screen.top + (toggled ? -1 : 1);
    rememberedTop = top;
    rememberedLeft = left;

    Placement p;
    p.left = left;
    p.screen = screen;
    if (!optionOn) {
        p.hidden = true;
        p.top = HiddenTop(screen.top, height);
        return p;
    }
    p.top = top;
    p.showAtTwo = top < screen.top;
    return p;
}

std::optional<ScreenPoint> KeepOnScreens(const ScreenRect& window,
                                         const std::vector<ScreenRect>& screens, size_t primary) {
    const std::optional<ScreenRect> on = ScreenForLeft(screens, window.left, window.width);
    const ScreenRect screen = on ? *on : PrimaryOf(screens, primary);
    ScreenPoint to{on ? window.left : DefaultLeftOn(screen, window.width), window.top};
    // A window tucked away above the top edge stays tucked away; one below the bottom edge of
    // a smaller screen goes to the top edge, where it docks.
    if (window.top > screen.top + screen.height - window.height) to.y = screen.top - 1;
    if (to.x == window.left && to.y == window.top) return std::nullopt;
    return to;
}

MiniCalendarContent TodayContent(const ScheduleTable& schedule, CompiledSchedule& compiled,
                                 const LunarYearList& lunar, DateValue now,
                                 const FilterBoxSettings& agendaBoxes) {
    MiniCalendarContent c;
    c.header = DayHeader(now, lunar);
    c.list = MiniCalendarDayList(schedule, compiled, DateOf(now), lunar, now, agendaBoxes);
    return c;
}

}  // namespace quillet::views
