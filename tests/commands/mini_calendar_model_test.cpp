// The desktop mini calendar's logic: its height by line count, the hide and drop places of each
// message, the placement with the saved-position corrections for the screens, and where the
// day preview docks beside the main window.
#include "commands/mini_calendar_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "commands/month_page_model.h"

namespace quillet::views::test {
namespace {

TEST(MiniCalendarModel, HeightByLineCount) {
    const std::vector<std::pair<int, int>> cases = {{0, 230}, {1, 230}, {4, 230}, {5, 237},
                                                    {6, 250}, {7, 275}, {10, 314}};
    for (const auto& [lines, height] : cases) EXPECT_EQ(ChangheHeight(lines), height) << lines;
}

TEST(MiniCalendarModel, LineColoursByStars) {
    EXPECT_EQ(MiniLineColour("★★项目评审"), kUrgentColour);
    EXPECT_EQ(MiniLineColour("★买礼物"), kFairlyUrgentColour);
    EXPECT_EQ(MiniLineColour("★★★两者都有"), kUrgentColour);
    EXPECT_EQ(MiniLineColour("聚餐"), (Rgb{166, 166, 166}));
}

TEST(MiniCalendarModel, HideAndDropPlacesForEachMessage) {
    const int h = 230;
    const ScreenPoint away{600, 500};
    const ScreenPoint onStrip{1100, 1};
    struct Case {
        const char* what;
        bool optionOn;
        ScreenRect window;
        ScreenPoint cursor;
        HideStep step;
    };
    const std::vector<Case> cases = {
        {"dropped, pointer leaves: docks to its strip",
         true,
         {1018, 0, 175, h},
         away,
         {HideStep::Move, 3 - h, 1018}},
        {"docked, pointer away: stays", true, {1018, 3 - h, 175, h}, away, {}},
        {"docked, pointer on the strip: drops to the remembered left",
         true,
         {1018, 3 - h, 175, h},
         onStrip,
         {HideStep::Drop, 0, 1000}},
        {"dragged down to top 1: never hides",
         true,
         {1018, 1, 175, h},
         away,
         {HideStep::KeepOnTop, 1, 1018}},
        {"option off: wholly above the screen at the remembered left",
         false,
         {1018, 0, 175, h},
         away,
         {HideStep::Move, -h - 2, 1000}},
        {"option off, already hidden", false, {1018, -h - 2, 175, h}, away, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoHideStep(c.optionOn, c.window, c.cursor, 1000), c.step) << c.what;
    // A window at the top edge of a screen placed lower docks at that screen's edge.
    EXPECT_EQ(AutoHideStep(true, {0, 100, 175, h}, away, 0, 100).top, 103 - h);
}

TEST(MiniCalendarModel, RefreshTimerAfterAMessage) {
    EXPECT_EQ(RefreshRestart(true, 101), 10000);
    EXPECT_EQ(RefreshRestart(false, 100), 101);
    EXPECT_EQ(RefreshRestart(false, 10000), 101);
    EXPECT_EQ(RefreshRestart(false, 101), std::nullopt);
}

TEST(MiniCalendarModel, PlacementCorrectsTheSavedPositionForTheScreens) {
    const std::vector<ScreenRect> one = {{0, 0, 1280, 800}};
    const std::vector<ScreenRect> two = {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
    struct Case {
        const char* what;
        std::vector<ScreenRect> screens;
        bool toggled, optionOn;
        int top;
        std::optional<int> left;
        int wantTop, wantLeft;  // remembered afterwards
        Placement place;
    };
    const ScreenRect s1 = one[0], s2 = two[1];
    const std::vector<Case> cases = {
        {"no saved left: the default",
         one,
         false,
         true,
         0,
         {},
         0,
         1018,
         {1018, 0, false, false, s1}},
        {"past the right edge", one, false, true, 0, 1200, 0, 1018, {1018, 0, false, false, s1}},
        {"off the left edge", one, false, true, 0, -300, 0, 1018, {1018, 0, false, false, s1}},
        {"on a second screen that is gone",
         one,
         false,
         true,
         0,
         2500,
         0,
         1018,
         {1018, 0, false, false, s1}},
        {"on a second screen that is there",
         two,
         false,
         true,
         0,
         2500,
         0,
         2500,
         {2500, 0, false, false, s2}},
        {"below a smaller screen, start-up",
         one,
         false,
         true,
         700,
         100,
         1,
         100,
         {100, 1, false, false, s1}},
        {"below a smaller screen, toggled",
         one,
         true,
         true,
         700,
         100,
         -1,
         100,
         {100, -1, false, true, s1}},
        {"tucked away: shown at 2 first",
         one,
         false,
         true,
         -5,
         100,
         -5,
         100,
         {100, -5, false, true, s1}},
        {"option off: wholly above",
         one,
         false,
         false,
         0,
         100,
         0,
         100,
         {100, -232, true, false, s1}},
    };
    for (const Case& c : cases) {
        int top = c.top;
        std::optional<int> left = c.left;
        EXPECT_EQ(PlaceMiniCalendar(c.toggled, c.optionOn, c.screens, 0, 175, 230, top, left),
                  c.place)
            << c.what;
        EXPECT_EQ(top, c.wantTop) << c.what;
        EXPECT_EQ(left, c.wantLeft) << c.what;
    }
    // A running window whose screen went away or shrank comes back onto the primary one.
    EXPECT_EQ(KeepOnScreens({2500, 0, 175, 230}, one, 0)->x, 1018);
    EXPECT_EQ(KeepOnScreens({100, 700, 175, 230}, one, 0)->y, -1);
    EXPECT_FALSE(KeepOnScreens({100, -227, 175, 230}, one, 0));
}

TEST(MiniCalendarDock, TheHoverDocksOnTheSideWhereItFitsAlwaysInsideTheScreensArea) {
    // A screen of 1280 x 800 with a panel of 32 pixels along its bottom.
    const ScreenRect area{0, 0, 1280, 768};
    struct Case {
        const char* what;
        ScreenRect main;
        int height;
        int left, top;
    } cases[] = {
        {"room on the left", {400, 100, 685, 640}, 230, 225, 512},
        {"near the left edge: on the right", {165, 40, 685, 640}, 230, 850, 452},
        {"at the left edge: on the right", {0, 0, 685, 640}, 230, 685, 412},
        // Neither side has room: the roomier one, pulled inside the screen.
        {"as wide as the screen", {60, 0, 1200, 700}, 230, 0, 472},
        {"bottom below the area", {400, 300, 685, 640}, 230, 225, 538},
        {"taller than the room below the top", {400, -50, 685, 300}, 500, 225, 0},
    };
    for (const Case& c : cases) {
        const ScreenRect r = DockBesideMainWindow(c.main, 175, c.height, area);
        EXPECT_EQ(r.left, c.left) << c.what;
        EXPECT_EQ(r.top, c.top) << c.what;
        EXPECT_GE(r.left, area.left) << c.what;
        EXPECT_LE(r.left + r.width, area.left + area.width) << c.what;
        EXPECT_GE(r.top, area.top) << c.what;
    }
    // A long day shows whole up to the screen's height.
    EXPECT_EQ(PreviewHeight(314, 768), 314);
    EXPECT_EQ(PreviewHeight(900, 768), 768);
}

}  // namespace
}  // namespace quillet::views::test
