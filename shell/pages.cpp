#include "shell/pages.h"

#include "shell/main_window.h"
#include "shell/program_state.h"

namespace quillet::shell {

namespace {
QWidget* EmptyPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}
}  // namespace

// Editor page: replace with the editor's page widget, built on state.schedule, and set
// window.hooks().fireEditorDateChanges, prepareEditorForToday, setLongDateDisplay,
// editorTextLines and setEditorText from it.
QWidget* MakeEditorPage(ProgramState&, MainWindow&) {
    return EmptyPage("editorPage");
}

// Countdown page: replace with the alerts' countdown page; the alerts also set
// hooks().dispatchAfterScan, secondTick and stopSound.
QWidget* MakeCountdownPage(ProgramState&, MainWindow&) {
    return EmptyPage("countdownPage");
}

// Schedule list page: replace with the editor's schedule list over state.schedule.
QWidget* MakeListPage(ProgramState&, MainWindow&) {
    return EmptyPage("listPage");
}

// The two query views come with the calendar views.
QWidget* MakeDayAgendaPage(ProgramState&, MainWindow&) {
    return EmptyPage("dayAgendaPage");
}
QWidget* MakeMonthPage(ProgramState&, MainWindow&) {
    return EmptyPage("monthPage");
}

}  // namespace quillet::shell
