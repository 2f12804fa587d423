// What the calendar pages of the main window need from the program: the editor's environment
// (table, lunar list, services, the scan's busy mark and timer, the backup write), the editor's
// commands for open and quick add, and the main-window matters they hand on (rebuilding every
// view after a change, the mini calendar, the desk calendar and month chart windows).
#pragma once

#include <functional>

#include "commands/editor_commands.h"

namespace quillet::views {

struct DayPreview;

struct ViewLinks {
    explicit ViewLinks(editor::EditorEnvironment& environment) : env(environment) {}

    editor::EditorEnvironment& env;
    // The editor page's commands (open for change, quick add); null while there is none.
    std::function<editor::EditorCommands*()> editorCommands;
    // A record was opened in the editor from this view: the main window comes to the front
    // on its editor page, so that the user sees what was opened.
    std::function<void()> showEditor;
    // A command of this view changed records: the other views and the mini calendar rebuild
    // from the table (the view rebuilds itself).
    std::function<void()> tableChanged;
    // The mini calendar's refresh timer, restarted with this many ms.
    std::function<void(int ms)> restartMiniCalendarRefresh;
    // The options page's "日历显示[农历]".
    std::function<bool()> lunarCaptions;
    // "台 历" and "分 布".
    std::function<void()> openDeskCalendar;
    std::function<void()> openMonthChart;
    // The month page's hover: a day's texts and records into the mini calendar, docked.
    std::function<void(const DayPreview&)> previewDay;

    // Every handler that reads the tables first waits for a running scan, then pushes the next
    // scan five seconds away, so that no scan starts while the user works on the page.
    void waitAndPushScan() const {
        env.waitForScan();
        if (env.restartScanTimer) env.restartScanTimer();
    }
};

}  // namespace quillet::views
