#include "shell/pages.h"

#include "alerts/alert_system.h"
#include "alerts/sound_dialog.h"
#include "commands/editor_commands.h"
#include "data/day_notes.h"
#include "editor/editor_page.h"
#include "editor/schedule_list_page.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/store.h"
#include "views/day_agenda_page.h"
#include "views/desk_calendar.h"
#include "views/mini_calendar.h"
#include "views/month_chart.h"
#include "views/month_page.h"
#include "views/search_window.h"

namespace quillet::shell {

namespace {

void RestartMiniCalendarRefresh(MainWindow& w, int ms) {
    if (w.hooks().restartMiniCalendarRefresh) w.hooks().restartMiniCalendarRefresh(ms);
}

// What both calendar pages get from the program; tableChanged reaches the other views.
views::ViewLinks MakeViewLinks(ProgramState& s, MainWindow& w) {
    views::ViewLinks links{w.editorEnvironment()};
    links.editorCommands = [&w]() -> editor::EditorCommands* {
        return w.hooks().editorCommands ? w.hooks().editorCommands() : nullptr;
    };
    // Whatever view opened a record, the editor is what the user looks at next.
    links.showEditor = [&w] {
        w.form1show();
        w.showEditorPage();
    };
    links.restartMiniCalendarRefresh = [&w](int ms) { RestartMiniCalendarRefresh(w, ms); };
    links.lunarCaptions = [&w] { return w.lunarCaptions(); };
    links.openDeskCalendar = [&w] { w.showDeskCalendar(); };
    links.openMonthChart = [&w] { w.showMonthChart(); };
    links.previewDay = [&s, &w](const views::DayPreview& p) { PreviewOnMiniCalendar(s, w, p); };
    return links;
}

views::MonthPage* MonthPageOf(MainWindow& w) {
    return w.lowerNotebook()->findChild<views::MonthPage*>();
}

constexpr int kDayAgendaTab = 2;
constexpr int kMonthPageTab = 3;

// What the two windows get from the main window.
views::WindowLinks MakeWindowLinks(ProgramState& s, MainWindow& w) {
    views::WindowLinks links{MakeViewLinks(s, w)};
    links.view.tableChanged = [&w] {
        if (w.hooks().rebuildDayAgenda) w.hooks().rebuildDayAgenda();
        if (w.hooks().requestMonthBuild) w.hooks().requestMonthBuild();
        RestartMiniCalendarRefresh(w, 100);
    };
    links.notesFolder = [&s]() -> std::filesystem::path {
        if (s.folder.empty()) return {};
        return s.folder / std::filesystem::path(std::string(kNotesFolderName));
    };
    links.bringMainWindow = [&w] { w.form1show(); };
    links.monthPageDate = [&s, &w] {
        views::MonthPage* page = MonthPageOf(w);
        return page ? page->model().date() : s.clock.now();
    };
    links.setMonthPageDate = [&w](DateValue date) {
        if (views::MonthPage* page = MonthPageOf(w)) page->setDate(date);
    };
    links.monthChangeRequest = [&w] {
        if (views::MonthPage* page = MonthPageOf(w)) page->changeRequest();
    };
    links.monthPageShowing = [&w] { return w.lowerNotebook()->currentIndex() == kMonthPageTab; };
    links.showMonthPageTab = [&w] { w.lowerNotebook()->setCurrentIndex(kMonthPageTab); };
    links.rebuildDayAgendaIfShowing = [&w] {
        if (w.lowerNotebook()->currentIndex() != kDayAgendaTab) return false;
        if (w.hooks().rebuildDayAgenda) w.hooks().rebuildDayAgenda();
        return true;
    };
    links.saveViewFilters = [&w] {
        w.saveViewFilterSettings();
        return std::string();
    };
    links.mainWindowFrame = [&w] { return w.frameGeometry(); };
    return links;
}

}  // namespace

void PreviewOnMiniCalendar(ProgramState&, MainWindow& w, const views::DayPreview& preview) {
    if (views::MiniCalendar* mini = w.peers().miniCalendar) mini->previewDay(preview);
}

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
        [&w] { return w.writeBackup(); },
        [&w] { w.showEditorPage(); },
        // After an add or modify the visible calendar view shows the end date.
        [&w](DateValue end) {
            if (w.hooks().showVisibleViewAt) w.hooks().showVisibleViewAt(end);
        },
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
    hooks.lunar = &s.lunarYears;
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
    h.editorCommands = [page] { return &page->commands(); };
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

// The day agenda on the settings' agenda boxes. A change of records from it reaches the month
// page and the mini calendar; each activation of the main window rebuilds both views.
QWidget* MakeDayAgendaPage(ProgramState& s, MainWindow& w) {
    views::ViewLinks links = MakeViewLinks(s, w);
    links.tableChanged = [&w] {
        if (w.hooks().requestMonthBuild) w.hooks().requestMonthBuild();
        RestartMiniCalendarRefresh(w, 100);
    };
    auto* page = new views::DayAgendaPage(std::move(links), s.settings.agenda);
    PageHooks& h = w.hooks();
    h.setDayAgendaDate = [page](DateValue today) { page->setDay(today); };
    h.rebuildDayAgenda = [page] { page->rebuild(); };
    h.fireViewDateChanges = [&w] {
        if (w.hooks().rebuildDayAgenda) w.hooks().rebuildDayAgenda();
        if (w.hooks().requestMonthBuild) w.hooks().requestMonthBuild();
    };
    QTabWidget* lower = w.lowerNotebook();
    QObject::connect(lower, &QTabWidget::currentChanged, page, [lower, page](int index) {
        if (lower->widget(index) == page) page->pageShown();
    });
    return page;
}

// The month page on the settings' month-page boxes; the options page's "日历显示[农历]"
// rebuilds it.
QWidget* MakeMonthPage(ProgramState& s, MainWindow& w) {
    views::ViewLinks links = MakeViewLinks(s, w);
    links.tableChanged = [&w] {
        if (w.hooks().rebuildDayAgenda) w.hooks().rebuildDayAgenda();
        RestartMiniCalendarRefresh(w, 100);
    };
    auto* page = new views::MonthPage(std::move(links), s.settings.monthPage);
    PageHooks& h = w.hooks();
    h.requestMonthBuild = [page] { page->changeRequest(); };
    h.lunarCaptionsChanged = [page] { page->changeRequest(); };
    h.loadViewSettings = [&w, page] {
        page->applyFilterBoxes();
        if (auto* agenda = w.lowerNotebook()->findChild<views::DayAgendaPage*>())
            agenda->applyFilterBoxes();
    };
    h.showVisibleViewAt = [&w, page](DateValue end) {
        QWidget* shown = w.lowerNotebook()->currentWidget();
        if (shown == page)
            page->showDate(end);
        else if (auto* agenda = qobject_cast<views::DayAgendaPage*>(shown))
            agenda->showDay(end);
    };
    QTabWidget* lower = w.lowerNotebook();
    QObject::connect(lower, &QTabWidget::currentChanged, page, [lower, page](int index) {
        if (lower->widget(index) == page) page->changeRequest();
    });
    return page;
}

std::unique_ptr<QWidget> MakeDeskCalendar(ProgramState& s, MainWindow& w) {
    auto desk = std::make_unique<views::DeskCalendar>(MakeWindowLinks(s, w), s.settings.desk,
                                                      s.settings.deskFestivals);
    views::DeskCalendar* window = desk.get();
    PageHooks& h = w.hooks();
    h.openDeskCalendarAt = [window](DateValue date) { window->openAt(date); };
    h.loadViewSettings = [previous = h.loadViewSettings, window] {
        if (previous) previous();
        window->applyFilterBoxes();
    };
    h.saveDayNotes = [window] { return window->saveNotesAtExit(); };
    h.monthPageDate = [&s, &w] {
        views::MonthPage* page = MonthPageOf(w);
        return page ? page->model().date() : s.clock.now();
    };
    return desk;
}

std::unique_ptr<QWidget> MakeMonthChart(ProgramState& s, MainWindow& w) {
    auto chart = std::make_unique<views::MonthChart>(MakeWindowLinks(s, w), s.settings.monthChart);
    views::MonthChart* window = chart.get();
    PageHooks& h = w.hooks();
    h.openMonthChartAt = [window](DateValue date) { window->openAt(date); };
    h.loadViewSettings = [previous = h.loadViewSettings, window] {
        if (previous) previous();
        window->applyFilterBoxes();
    };
    return chart;
}

// The mini calendar's list commands act like the day agenda's: a change reaches the day
// agenda and the month page (the mini calendar refreshes itself).
std::unique_ptr<views::MiniCalendar> MakeMiniCalendar(ProgramState& s, MainWindow& w) {
    views::ViewLinks view = MakeViewLinks(s, w);
    view.tableChanged = [&w] {
        if (w.hooks().rebuildDayAgenda) w.hooks().rebuildDayAgenda();
        if (w.hooks().requestMonthBuild) w.hooks().requestMonthBuild();
    };
    views::MiniCalendarLinks links{view};
    links.mainWindowFrame = [&w] { return w.frameGeometry(); };
    links.overMonthGrid = [&w](const QPoint& at) {
        if (!w.isVisible() || w.lowerNotebook()->currentIndex() != kMonthPageTab) return false;
        views::MonthPage* page = MonthPageOf(w);
        QWidget* grid = page ? page->dayButton(1)->parentWidget() : nullptr;
        return grid && grid->isVisible() &&
               QRect(grid->mapToGlobal(QPoint(0, 0)), grid->size()).contains(at);
    };
    links.showMainWindowOnEditor = [&w] {
        w.form1show();
        w.showEditorPage();
    };
    links.openDeskCalendarAt = [&w](DateValue day) {
        if (w.hooks().openDeskCalendarAt) w.hooks().openDeskCalendarAt(day);
    };
    links.rebuildViews = view.tableChanged;
    // A reminder that rises stands above every other window of the program.
    links.windowsAbove = [&w]() -> std::vector<QWidget*> { return {&w.alerts().window()}; };
    auto mini = std::make_unique<views::MiniCalendar>(std::move(links), s.settings);
    views::MiniCalendar* window = mini.get();
    w.hooks().restartMiniCalendarRefresh = [window](int ms) { window->requestRefresh(ms); };
    return mini;
}

std::unique_ptr<views::SearchWindow> MakeSearchWindow(ProgramState& s, MainWindow& w) {
    views::ViewLinks view = MakeViewLinks(s, w);
    view.tableChanged = [&w] {
        if (w.hooks().rebuildDayAgenda) w.hooks().rebuildDayAgenda();
        if (w.hooks().requestMonthBuild) w.hooks().requestMonthBuild();
        RestartMiniCalendarRefresh(w, 100);
    };
    views::SearchLinks links{view};
    links.mainWindowFrame = [&w] { return w.frameGeometry(); };
    return std::make_unique<views::SearchWindow>(std::move(links));
}

}  // namespace quillet::shell
