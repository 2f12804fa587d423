// The pages of the main window's notebooks that other subsystems build. This is the one place
// where each page widget is made: plugging a subsystem's page in means changing its function
// here (and setting the hooks it serves, MainWindow::hooks()).
#pragma once

#include <QWidget>
#include <memory>

namespace quillet {
class AlertSystem;
}  // namespace quillet

namespace quillet::editor {
struct EditorEnvironment;
}  // namespace quillet::editor

namespace quillet::views {
struct DayPreview;
class MiniCalendar;
class SearchWindow;
}  // namespace quillet::views

namespace quillet::shell {

struct ProgramState;
class MainWindow;

// What the editor and the schedule list need from the program, made once before the pages and
// kept for the whole run (the main window owns it).
std::unique_ptr<editor::EditorEnvironment> MakeEditorEnvironment(ProgramState& state,
                                                                 MainWindow& window);

// The alerts subsystem on the program's table, lists and services, with the main-window
// operations it calls; made before the pages, kept for the whole run (the main window owns it).
std::unique_ptr<AlertSystem> MakeAlertSystem(ProgramState& state, MainWindow& window);

QWidget* MakeEditorPage(ProgramState& state, MainWindow& window);     // "提醒内容"
QWidget* MakeCountdownPage(ProgramState& state, MainWindow& window);  // "倒计时"
QWidget* MakeListPage(ProgramState& state, MainWindow& window);       // "Quillet列表"
QWidget* MakeDayAgendaPage(ProgramState& state, MainWindow& window);  // "单日[日程查询]"
QWidget* MakeMonthPage(ProgramState& state, MainWindow& window);      // "单月[日程查询]"

// The desk calendar and the month chart windows, on the settings' boxes of each; the main
// window's hooks open them at a date, and the end of the program writes the desk calendar's
// pending notes through its hook.
std::unique_ptr<QWidget> MakeDeskCalendar(ProgramState& state, MainWindow& window);
std::unique_ptr<QWidget> MakeMonthChart(ProgramState& state, MainWindow& window);

// The desktop mini calendar on the settings (its option, its place, the day agenda's boxes);
// the hook of every refresh request reaches it.
std::unique_ptr<views::MiniCalendar> MakeMiniCalendar(ProgramState& state, MainWindow& window);
// The subject search, opened from the schedule list.
std::unique_ptr<views::SearchWindow> MakeSearchWindow(ProgramState& state, MainWindow& window);

// The month page's hover: the day into the mini calendar, sized for its records (at most 300
// pixels) and docked against the main window's left edge, after remembering the mini
// calendar's place when it stood free.
void PreviewOnMiniCalendar(ProgramState& state, MainWindow& window,
                           const views::DayPreview& preview);

}  // namespace quillet::shell
