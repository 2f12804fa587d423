// The desktop mini calendar without widgets: its height for n list lines (changhe), the lines
// of today, position memory, what each message does to the window (auto-hide at the top edge,
// drop-down under the pointer, the refresh timer), the placement at start-up and when
// "总是显示小日历(自动隐藏)" is toggled, with the corrections that keep it on a screen that
// exists, and the enabling of its list menu.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/month_page_model.h"
#include "commands/view_query.h"

namespace quillet::views {

inline constexpr int kMiniCalendarWidth = 175;
// What stays visible of a window docked at the top edge.
inline constexpr int kMiniCalendarStrip = 3;
// The list box starts below the header buttons.
inline constexpr int kMiniCalendarListTop = 161;
inline constexpr int kMiniCalendarLineHeight = 14;
// List line colours: the plain text, the selected line's fill: a muted blue that the grey,
// red and olive texts all read on, and that stands out from the black of the other lines.
inline constexpr Rgb kMiniLineText{166, 166, 166};
inline constexpr Rgb kMiniLineSelected{36, 64, 120};
// The selected line's frame, lighter still.
inline constexpr Rgb kMiniLineSelectedFrame{120, 160, 230};

// The contrast of two colours as the accessibility guidelines reckon it (1 to 21).
double ContrastRatio(const Rgb& a, const Rgb& b);

// changhe: 230 for up to four lines, else 172 + 13 n, and 12 more beyond six lines.
int ChangheHeight(int lines);
// A list line as high as the list font's lines are (a CJK face's are taller than a Latin
// one's), at least the 14 pixels of the design.
int MiniLineHeight(int fontLineHeight);
// The window's height for n lines of that height: changhe's, or more when the lines need it.
int MiniCalendarHeight(int lines, int lineHeight);

// The colour a list line is written in last: red for "★★", olive for "★", else the plain grey.
Rgb MiniLineColour(const std::string& line);

struct ScreenPoint {
    int x = 0, y = 0;
};
inline bool Contains(const ScreenRect& r, ScreenPoint p) {
    return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
}

// Top of the window when it is out of sight: wholly above the screen's top edge, or docked
// there with its strip showing.
inline int HiddenTop(int screenTop, int height) {
    return screenTop - height - 2;
}
inline int DockedTop(int screenTop, int height) {
    return screenTop + kMiniCalendarStrip - height;
}

// What one message does to the window, with the pointer where it was then.
struct HideStep {
    enum Kind {
        Nothing,    // the window stays where it is
        Move,       // to top/left: docked to its strip, or wholly hidden
        Drop,       // to the foreground at top/left (the top edge), refresh in 100 ms
        KeepOnTop,  // re-assert the stay-on-top place without activating
    };
    Kind kind = Nothing;
    int top = 0;
    int left = 0;
    friend bool operator==(const HideStep&, const HideStep&) = default;
};
HideStep AutoHideStep(bool optionOn, const ScreenRect& window, ScreenPoint cursor,
                      int rememberedLeft, int screenTop = 0);

// The refresh timer after a message: restarted with 10 s while the pointer is over the month
// page's grid (a day preview stays), else with 101 ms unless that is its interval already.
std::optional<int> RefreshRestart(bool overMonthGrid, int currentInterval);

// Where the window goes when it is placed. The remembered place (the settings' 日历top and
// 日历left) is corrected first: a left that would not put the whole window on one of the
// screens becomes the default left of the primary screen, a top below the screen's bottom
// minus the height becomes 1 at start-up and -1 when the option is toggled.
struct Placement {
    int left = 0;
    int top = 0;
    bool hidden = false;     // the option is off: wholly above the screen
    bool showAtTwo = false;  // a tucked-away top: shown at 2 first, 600 ms later at top
    ScreenRect screen;       // the screen the window sits on
    friend bool operator==(const Placement&, const Placement&) = default;
};
Placement PlaceMiniCalendar(bool toggled, bool optionOn, const std::vector<ScreenRect>& screens,
                            size_t primary, int width, int height, int& rememberedTop,
                            std::optional<int>& rememberedLeft);

// The screen that holds the whole width of a window at this left, if any.
std::optional<ScreenRect> ScreenForLeft(const std::vector<ScreenRect>& screens, int left,
                                        int width);

// After the screens changed (one removed, a smaller resolution): where a window at this place
// must go so that it stays reachable; nothing when it can stay.
std::optional<ScreenPoint> KeepOnScreens(const ScreenRect& window,
                                         const std::vector<ScreenRect>& screens, size_t primary);

// The list menu's enabling: pause and resume need a selected line whose record the checks
// accept; the other items are always enabled.
struct MiniMenuEnabling {
    bool pause = false;
    bool resume = false;
};
template <typename Test>
MiniMenuEnabling MiniMenuEnablingFor(const std::string& selectedKey, Test canPauseOrResume) {
    MiniMenuEnabling e;
    if (selectedKey.empty()) return e;
    e.pause = canPauseOrResume(selectedKey, false);
    e.resume = canPauseOrResume(selectedKey, true);
    return e;
}

// What the window shows: the four header lines and today's list with its keys.
struct MiniCalendarContent {
    DayPreview header;
    DayList list;
};
MiniCalendarContent TodayContent(const ScheduleTable& schedule, CompiledSchedule& compiled,
                                 const LunarYearList& lunar, DateValue now,
                                 const FilterBoxSettings& agendaBoxes);

}  // namespace quillet::views
