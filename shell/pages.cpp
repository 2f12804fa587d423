#include "shell/pages.h"

#include "alerts/alert_system.h"
#include "alerts/sound_dialog.h"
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
        // "【声音】" shares the open dialog of the options page's "浏 览".
        [&s] { return ChooseSoundFile(s.services.dialogs, s.folder.string()); },
        // Every change reaches user.cds before the command reports it.
        [&w] { return w.saveSchedule(); },
    });
}

std::unique_ptr<AlertSystem> MakeAlertSystem(ProgramState& s, MainWindow& w) {
    ReminderHooks hooks;
    // As for the editor: only a running scan timer is pushed away, so that an ending copy
    // never starts one.
    hooks.restartScanTimer = [&w](int ms) {
        if (w.scanTimer()->isActive()) w.scanTimer()->start(ms);
    };
    hooks.saveSize = [&w] { w.saveSize(); };
    hooks.saveSchedule = [&w] { return w.saveSchedule(); };
    hooks.showScheduleList = [&w] { w.showScheduleList(); };
    hooks.showRemindedSubjects = [&w](const std::vector<std::string>& subjects) {
        w.showRemindedSubjects(subjects);
        // The close hands ticked rows to the SnoozeList: kept at once, so that they outlive
        // the program.
        w.rememberAlerts();
    };
    hooks.runUpdateCheck = [&w] { w.checkForUpdate(); };
    // The program folder is found by the start-up routine, which hands it on then.
    return std::make_unique<AlertSystem>(AlertSystemParts{
        s.schedule, AlertListRefs{s.pending, s.snoozed, s.reminded, s.scanBusy}, s.services,
        s.folder.string(), [&w] { return w.soundSettings(); }, std::move(hooks)});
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

// The alerts' countdown page (the notebook then owns it), and the hooks the alerts serve: the
// one-second tick's share, stopping the sound when the main window shows, and raising the
// reminder window from the editor's "主题:" label. (The scan tick runs through the alerts'
// dispatcher, MainWindow::scanTick.)
QWidget* MakeCountdownPage(ProgramState&, MainWindow& window) {
    AlertSystem& alerts = window.alerts();
    PageHooks& h = window.hooks();
    h.secondTick = [&alerts] { alerts.secondTick(); };
    h.stopSound = [&alerts] { alerts.sound().closeSound(); };
    h.raiseReminderWindow = [&alerts] { alerts.window().rise(); };
    return alerts.countdownPage();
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
