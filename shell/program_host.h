// ShellHost: the program's side of the life cycle's steps: the table and the settings through
// the store, the windows of the main window (its notebooks, options page, tray, mini calendar,
// reminder and sync), and the main window's timers.
#pragma once

#include <QTimer>
#include <array>

#include "lifecycle/life_cycle.h"

namespace quillet::shell {

struct ProgramState;
class MainWindow;

class ShellHost final : public lifecycle::ProgramHost, public lifecycle::Timers {
  public:
    ShellHost(ProgramState& state, MainWindow& window);

    lifecycle::ProgramPlace resolveFolders() override;
    std::string loadSystemSound() override;
    void chooseDateDisplay() override;
    void resetAlertLists() override;
    std::string loadLunarYears() override;
    std::string loadHolidays() override;
    OpenResult openTable(const ChooseNewerBackup& choose) override;
    ScheduleTable& table() override;
    std::string loadSettings() override;
    void showSettings() override;
    void clearAutorun() override;
    std::string restoreAlertMemory() override;
    std::string rollForward() override;
    void prepareForToday() override;
    bool showTray() override;
    void hideTray() override;
    void startSync() override;
    void stopSync() override;
    void placeMiniCalendar() override;
    void closeMiniCalendar() override;
    void startupDone() override;
    int scanSeconds() const override;

    void markReplacement() override;
    std::vector<std::string> editorLines() override;
    void showVersion(const std::string& version) override;
    void instanceClaimed() override;
    void instanceCloseRequested() override;
    void showMainWindow() override;
    void showUpdateDone() override;

    lifecycle::ScanOutcome scan(bool rememberAlerts) override;
    void showMissedWhileAway() override;
    bool scanBusy() const override;
    void everySecond() override;
    void showTime(const std::string& clockLine) override;
    void showProblem(const std::string& text) override;

    bool saveDirect(std::string& error) override;
    bool saveSize(std::string& error) override;
    void saveSizeThen(std::function<void(bool ok, const std::string& error)> done) override;
    void whenTableSaved(std::function<void()> then) override;
    std::string writeBackup() override;
    void finishBackup() override;
    bool rememberAlerts(std::string& error) override;
    void finishAlertMemory() override;
    bool saveSettings(std::string& error) override;
    bool saveViewFilterSettings(std::string& error) override;
    std::string saveDayNotes() override;
    void closeTable() override;
    void setSaveWarning(const std::string& error) override;
    void hideWindow() override;
    void quit() override;

    void start(lifecycle::Timer timer, int ms) override;
    void stop(lifecycle::Timer timer) override;
    bool active(lifecycle::Timer timer) const override;

  private:
    QTimer* timer(lifecycle::Timer which) const;
    // The controls' states into the settings values before a save.
    void collectSettings();

    ProgramState& s_;
    MainWindow& w_;
};

}  // namespace quillet::shell
