#include "shell/pages.h"

#include "editor/editor_commands.h"
#include "editor/editor_page.h"
#include "editor/schedule_list_page.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/store.h"

namespace quillet::shell {

namespace {
QWidget* EmptyPage(const char* name) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    return page;
}
}  // namespace

std::unique_ptr<editor::EditorEnvironment> MakeEditorEnvironment(ProgramState& s, MainWindow& w) {
    return std::make_unique<editor::EditorEnvironment>(editor::EditorEnvironment{
        s.schedule,
        s.lunarYears,
        s.services,
        s.scanBusy,
        // The next scan comes five seconds after a change. Only a running scan timer is
        // pushed away: a copy that is ending (second copy, replacement) never starts one.
        [&w] {
            if (w.scanTimer()->isActive()) w.scanTimer()->start(5000);
        },
        [&s] {
            std::string error;
            return SaveBackup(s, error) ? std::string() : error;
        },
        [&w] { w.showEditorPage(); },
        // The month page and the day agenda refresh here once the views are plugged in.
        [](DateValue) {},
        [&w] { w.raiseReminderWindow(); },
        // Unset: the editor asks Dialogs::openFile with the four filters itself.
        {},
    });
}

QWidget* MakeEditorPage(ProgramState&, MainWindow& window) {
    auto* page = new editor::EditorPage(window.editorEnvironment());
    PageHooks& h = window.hooks();
    h.setLongDateDisplay = [page](bool longDates) { page->setLongDateDisplay(longDates); };
    h.fireEditorDateChanges = [page] { page->fireDateChanges(); };
    h.prepareEditorForToday = [page](DateValue now) { page->prepareForToday(now); };
    h.editorTextLines = [page] { return page->textLines(); };
    h.setEditorText = [page](const QString& text) { page->setText(text); };
    h.editorSecondTick = [page] { page->secondTick(); };
    h.loadCurrentIntoEditor = [page] { page->loadCurrent(); };
    return page;
}

// Countdown page: replace with the alerts' countdown page; the alerts also set
// hooks().dispatchAfterScan, secondTick, stopSound and raiseReminderWindow.
QWidget* MakeCountdownPage(ProgramState&, MainWindow&) {
    return EmptyPage("countdownPage");
}

// The schedule list over the table: its double-click loads the current record into the editor
// page, its picture button opens the search window.
QWidget* MakeListPage(ProgramState&, MainWindow& window) {
    return new editor::ScheduleListPage(
        window.editorEnvironment(),
        [&window] {
            if (window.hooks().loadCurrentIntoEditor) window.hooks().loadCurrentIntoEditor();
        },
        [&window] { window.showSearchWindow(); });
}

// The two query views come with the calendar views.
QWidget* MakeDayAgendaPage(ProgramState&, MainWindow&) {
    return EmptyPage("dayAgendaPage");
}
QWidget* MakeMonthPage(ProgramState&, MainWindow&) {
    return EmptyPage("monthPage");
}

}  // namespace quillet::shell
