// The hooks through which the main window's start-up, close and update steps reach the pages
// that other subsystems build (the editor, the views, the reminder window's dispatch). Each
// hook is optional: an unset hook means the page is not plugged in yet and the step is skipped.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

#include "core/date_value.h"

namespace quillet::editor {
class EditorCommands;
}  // namespace quillet::editor

namespace quillet::shell {

struct PageHooks {
    // Editor page "提醒内容".
    std::function<void(bool longDates)> setLongDateDisplay;    // date separator probe
    std::function<void()> fireEditorDateChanges;               // start and end date handlers
    std::function<void(DateValue now)> prepareEditorForToday;  // pickers to now, 阳历 rule
    std::function<QStringList()> editorTextLines;              // for the replacement marker
    std::function<void(const QString&)> setEditorText;         // "升级成功!"
    std::function<void()> editorSecondTick;                    // "实时" blinks while ticked
    // Load (xg) of the schedule table's current record into the editor: the list's double
    // click, and the search window and the views after making their record current.
    std::function<void()> loadCurrentIntoEditor;
    // The editor page's commands, for the views' open and quick add.
    std::function<editor::EditorCommands*()> editorCommands;
    // Views: the day agenda and the month page pickers; the mini calendar's refresh timer.
    std::function<void(DateValue today)> setDayAgendaDate;
    std::function<void()> fireViewDateChanges;  // on every activation of the main window
    // The day agenda's rebuild and the month page's change request, one by one.
    std::function<void()> rebuildDayAgenda;
    std::function<void()> requestMonthBuild;
    // After the editor's add or modify: the visible one of the two views moves to the end date.
    std::function<void(DateValue endDate)> showVisibleViewAt;
    // The views' filter boxes from the settings just read; "日历显示[农历]" ticked or unticked.
    std::function<void()> loadViewSettings;
    std::function<void()> lunarCaptionsChanged;
    std::function<void(int ms)> restartMiniCalendarRefresh;
    // The desk calendar's day notes still being typed, written at the end of the program; the
    // message of the notes that could not be written, "" when all were.
    std::function<std::string()> saveDayNotes;
    // The desk calendar and the month chart opened at a date (the MonthPageDate, or today).
    std::function<void(DateValue)> openDeskCalendarAt;
    std::function<void(DateValue)> openMonthChartAt;
    // The month page's date (MonthPageDate).
    std::function<DateValue()> monthPageDate;
    // Alerts (the scan tick itself goes through the alerts' dispatcher): the one-second
    // tick's snooze re-arm and blinking, and stopping the playing sound.
    std::function<void()> secondTick;
    std::function<void()> stopSound;
    // Raising the reminder window with whatever it holds (the editor's "主题:" label); unset,
    // the reminder window is shown and brought to the front as it is.
    std::function<void()> raiseReminderWindow;
};

}  // namespace quillet::shell
