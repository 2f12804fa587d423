// The pages of the main window's notebooks that other subsystems build. This is the one place
// where each page widget is made: plugging a subsystem's page in means changing its function
// here (and setting the hooks it serves, MainWindow::hooks()).
#pragma once

#include <QWidget>

namespace quillet::shell {

struct ProgramState;
class MainWindow;

QWidget* MakeEditorPage(ProgramState& state, MainWindow& window);     // "提醒内容"
QWidget* MakeCountdownPage(ProgramState& state, MainWindow& window);  // "倒计时"
QWidget* MakeListPage(ProgramState& state, MainWindow& window);       // "Quillet列表"
QWidget* MakeDayAgendaPage(ProgramState& state, MainWindow& window);  // "单日[日程查询]"
QWidget* MakeMonthPage(ProgramState& state, MainWindow& window);      // "单月[日程查询]"

}  // namespace quillet::shell
