// Shell: the seven windows of the program, created in their fixed order and kept until the
// end. The program entry makes one; tests make one on fake services and a temporary folder.
#pragma once

#include <QWidget>
#include <memory>

#include "alerts/reminder_window.h"
#include "shell/main_window.h"
#include "views/mini_calendar.h"
#include "views/search_window.h"

namespace quillet::shell {

struct ProgramState;
class AboutWindow;

class Shell {
  public:
    explicit Shell(ProgramState& state);
    ~Shell();

    MainWindow& mainWindow() { return *main_; }
    ReminderWindow& reminderWindow();
    views::SearchWindow& searchWindow() { return *search_; }
    AboutWindow& aboutWindow() { return *about_; }
    views::MiniCalendar& miniCalendar() { return *mini_; }
    QWidget& deskCalendar() { return *desk_; }
    QWidget& monthChart() { return *chart_; }

  private:
    // The keys of the whole program: Ctrl+F, and Escape on the tool windows.
    void addKeys();

    // Declared in creation order; destroyed in reverse, the main window last.
    // The reminder window is the alerts', made with the main window's alerts subsystem
    // right after the main window itself.
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<views::SearchWindow> search_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<views::MiniCalendar> mini_;
    std::unique_ptr<QWidget> desk_;
    std::unique_ptr<QWidget> chart_;
};

}  // namespace quillet::shell
