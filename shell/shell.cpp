#include "shell/shell.h"

#include <QAbstractButton>
#include <QShortcut>

#include "alerts/alert_system.h"
#include "shell/about_window.h"
#include "shell/pages.h"
#include "shell/program_state.h"

namespace quillet::shell {

Shell::Shell(ProgramState& state) {
    // The order of creation is fixed: main, reminder, search, about, mini calendar, desk
    // calendar, month chart. The main window makes the alerts subsystem, and with it the
    // reminder window, before its pages; the search, desk and chart windows are made here,
    // and a subsystem's own window replaces its frame on its line.
    main_ = std::make_unique<MainWindow>(state);
    search_ = MakeSearchWindow(state, *main_);
    about_ = std::make_unique<AboutWindow>();
    mini_ = MakeMiniCalendar(state, *main_);
    desk_ = MakeDeskCalendar(state, *main_);
    chart_ = MakeMonthChart(state, *main_);
    main_->setPeers(
        {&reminderWindow(), search_.get(), about_.get(), mini_.get(), desk_.get(), chart_.get()});
    addKeys();
}

void Shell::addKeys() {
    // Ctrl+F finds records from anywhere in the main window, as the list page's button does.
    if (auto* find = main_->findChild<QAbstractButton*>(QStringLiteral("searchButton"))) {
        auto* key = new QShortcut(QKeySequence::Find, main_.get());
        QObject::connect(key, &QShortcut::activated, find, &QAbstractButton::click);
    }
    // Escape closes a tool window (the search window closes itself).
    for (QWidget* tool : std::initializer_list<QWidget*>{desk_.get(), chart_.get(), about_.get()}) {
        if (!tool) continue;
        auto* key = new QShortcut(QKeySequence(Qt::Key_Escape), tool);
        QObject::connect(key, &QShortcut::activated, tool, &QWidget::close);
    }
}

Shell::~Shell() {
    // The end of the main window: its final writes (the desk calendar's notes among them) run
    // before the other windows go.
    main_->finalWrites();
    main_->hooks().saveDayNotes = nullptr;
    main_->hooks().openDeskCalendarAt = nullptr;
    main_->hooks().openMonthChartAt = nullptr;
}

ReminderWindow& Shell::reminderWindow() {
    return main_->alerts().window();
}

}  // namespace quillet::shell
