#include "shell/shell.h"

#include "shell/about_window.h"
#include "shell/frames.h"
#include "shell/program_state.h"

namespace quillet::shell {

Shell::Shell(ProgramState& state) {
    // The order of creation is fixed: main, reminder, search, about, mini calendar, desk
    // calendar, month chart. The reminder, search, desk and chart windows are made here; a
    // subsystem's own window replaces its frame on its line.
    main_ = std::make_unique<MainWindow>(state);
    reminder_ = std::make_unique<ReminderFrame>();
    search_ = std::make_unique<SearchFrame>();
    about_ = std::make_unique<AboutWindow>();
    mini_ = std::make_unique<MiniCalendarFrame>();
    desk_ = std::make_unique<DeskCalendarFrame>();
    chart_ = std::make_unique<MonthChartFrame>();
    main_->setPeers(
        {reminder_.get(), search_.get(), about_.get(), mini_.get(), desk_.get(), chart_.get()});
}

Shell::~Shell() {
    // The end of the main window: its final writes run before the other windows go.
    main_->finalWrites();
}

}  // namespace quillet::shell
