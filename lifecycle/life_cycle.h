// LifeCycle: the program's life from the start-up routine to its end, in plain C++: which copy
// this is (the regular one, an update's replacement, a second copy), what it may write, the
// periodic work of the timers, the saves and their failures, and every way out (the exit
// command, the end of the session, the quit timer, the update hand-over). It decides the order
// of the steps and what is said; the steps themselves (the table, the settings, the windows)
// are the program's, reached through ProgramHost, and the timers through Timers.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "data/table_files.h"
#include "engine/clock_jump.h"
#include "engine/startup_notices.h"
#include "platform/dialogs.h"
#include "platform/launcher.h"
#include "platform/media_player.h"
#include "platform/pump_delay.h"
#include "platform/window_beacons.h"

namespace quillet::lifecycle {

// How far the program has come.
enum class Phase {
    Created,   // the start-up routine has not run yet
    Starting,  // it runs
    Running,   // it is done and this copy goes on
    Leaving,   // it gave up (or found another copy running): the quit timer ends this copy
    Ending,    // an exit path runs its saves
    Ended,     // the final writes are done and the program is asked to quit
};

// Which copy of the program this is, decided by the start-up routine.
enum class Copy {
    Undecided,
    Regular,      // "vq", holding the single-instance title: it owns the files
    Replacement,  // "newvq" of an update: hands over, writes back only the table it rolled
    Second,       // "vq" while another one runs: says so, brings that one forward, ends
    Other,        // any other name: runs without the reminders and writes nothing
};

// How far the program's files have been read, and whether they have been closed.
enum class Files {
    Unread,
    TableOpen,        // the table is read (user.cds, or what was repaired or salvaged)
    SettingsRead,     // ... and vq.ini
    AlertMemoryRead,  // ... and the memory file of snoozes (the regular copy only)
    Closed,           // the final writes are done: nothing is written any more
};

// The saves of the table as the tray shows them.
enum class Saves {
    Fine,
    Failing,  // the last save failed: the tray warns; a scan tick's failure has been said
};

// How the program is ending.
enum class Farewell {
    None,
    Command,  // the exit command: questions may be asked
    Session,  // the end of the session: nobody may be there, so nothing is asked or said
};

enum class Timer { Startup, Scan, Banner, Resave, Second, Quit, Cleanup, About, Memory };

class Timers {
  public:
    virtual ~Timers() = default;
    virtual void start(Timer timer, int ms) = 0;
    virtual void stop(Timer timer) = 0;
    virtual bool active(Timer timer) const = 0;
};

// Where this copy runs, found by the first step of the start-up.
struct ProgramPlace {
    std::string exeName;  // "vq", "newvq", ... (lower case, no suffix)
    std::filesystem::path exePath, exeFolder;
    std::filesystem::path dataFolder;    // every data file (the program folder)
    std::filesystem::path rescueFolder;  // where a table that could not be saved goes
    std::string error;                   // the program folder cannot be used: start-up ends
    std::string movedNotice;             // this start moved to the per-user folder
};

// A scan tick's outcome: whether user.cds was written (or tried), and the failure.
struct ScanOutcome {
    bool wrote = false;
    std::string error;
};

// The program's side of each step. Texts returned are what to say ("" for nothing).
class ProgramHost {
  public:
    virtual ~ProgramHost() = default;

    // --- start-up, in the routine's order
    virtual ProgramPlace resolveFolders() = 0;
    virtual std::string loadSystemSound() = 0;
    virtual void chooseDateDisplay() = 0;
    virtual void resetAlertLists() = 0;
    virtual std::string loadLunarYears() = 0;
    // The official days off and worked days: what is to be said about their files, "" for none.
    virtual std::string loadHolidays() { return ""; }
    virtual OpenResult openTable(const ChooseNewerBackup& choose) = 0;
    virtual ScheduleTable& table() = 0;
    virtual std::string loadSettings() = 0;
    virtual void showSettings() = 0;
    virtual void clearAutorun() = 0;
    virtual std::string restoreAlertMemory() = 0;
    virtual std::string rollForward() = 0;
    virtual void prepareForToday() = 0;
    // The tray icon; false when the desktop has none (the main window then stays reachable).
    virtual bool showTray() = 0;
    virtual void hideTray() = 0;
    virtual void startSync() = 0;
    virtual void stopSync() = 0;
    // The mini calendar where it belongs; only the regular copy shows it.
    virtual void placeMiniCalendar() = 0;
    virtual void closeMiniCalendar() = 0;
    virtual void startupDone() = 0;
    virtual int scanSeconds() const = 0;  // the options page's interval

    // --- the copies and the update
    virtual void markReplacement() = 0;  // this copy's windows carry the replacement title
    virtual std::vector<std::string> editorLines() = 0;
    virtual void showVersion(const std::string& version) = 0;
    virtual void instanceClaimed() = 0;  // the mini calendar carries the instance title
    virtual void instanceCloseRequested() = 0;
    virtual void showMainWindow() = 0;
    virtual void showUpdateDone() = 0;

    // --- the periodic work
    // rememberAlerts: the memory file is written too (later, on a worker).
    virtual ScanOutcome scan(bool rememberAlerts) = 0;
    virtual void showMissedWhileAway() = 0;
    virtual bool scanBusy() const = 0;
    virtual void everySecond() = 0;  // before the clock is read: the snoozes, the countdown
    virtual void showTime(const std::string& clockLine) = 0;
    virtual void showProblem(const std::string& text) = 0;  // on the clock line

    // --- saves
    virtual bool saveDirect(std::string& error) = 0;
    virtual bool saveSize(std::string& error) = 0;
    // The same for a large table on a worker; done runs when it is over.
    virtual void saveSizeThen(std::function<void(bool ok, const std::string& error)> done) = 0;
    virtual void whenTableSaved(std::function<void()> then) = 0;
    virtual std::string writeBackup() = 0;
    virtual void finishBackup() = 0;
    virtual bool rememberAlerts(std::string& error) = 0;
    virtual void finishAlertMemory() = 0;
    virtual bool saveSettings(std::string& error) = 0;  // the controls' states first
    virtual bool saveViewFilterSettings(std::string& error) = 0;
    virtual std::string saveDayNotes() = 0;
    virtual void closeTable() = 0;
    virtual void setSaveWarning(const std::string& error) = 0;  // "" when saves work again
    // Hides the main window to the tray (or minimises it without one).
    virtual void hideWindow() = 0;
    virtual void quit() = 0;
};

// The platform services the life cycle uses itself.
struct LifeServices {
    Clock& clock;
    Dialogs& dialogs;
    WindowBeacons& beacons;
    Launcher& launcher;
    MediaPlayer& player;
    PumpDelayFn pumpDelay;
};

class LifeCycle {
  public:
    LifeCycle(LifeServices services, ProgramHost& host, Timers& timers);

    Phase phase() const { return phase_; }
    Copy copy() const { return copy_; }
    Files files() const { return files_; }
    Saves saves() const { return saves_; }
    Farewell farewell() const { return farewell_; }
    bool ended() const { return phase_ == Phase::Ended; }
    bool tableOpen() const;
    const ProgramPlace& place() const { return place_; }

    // The start-up routine (the start-up timer runs it one second after the windows are made).
    void start();

    // The timers' work.
    void scanTick();
    // A scan out of turn (after a sleep, a clock jump): only where scans run at all.
    void scanNow();
    void secondTick();
    void resaveTick();
    void quitTick();
    void cleanupTick();
    void startQuitTimer(int ms);
    // The heap's freed pages back to the system a while after a large piece of work.
    void releaseMemorySoon();

    // Saves of the commands and the windows.
    std::string saveSchedule();  // "" or the error
    void saveSize();
    void saveSettings();
    void saveViewFilterSettings();
    void saveDayNotes();
    void rememberAlerts();
    std::string writeBackup();
    // A save's outcome for the tray; a failure of the scan tick is said once per streak.
    void noteSave(bool ok, const std::string& error, bool scanTick);
    void waitWhileScanBusy();

    // The ways out.
    void closeToTray();  // the close box and minimise: the saves, then the window hides
    void exitCommand();
    void endSession();
    // Once, whichever end comes first: the backup finished, the day notes, the table straight
    // to user.cds, the memory file, vq.ini, the table closed.
    void finalWrites();

    // What the program says: nothing while it ends with nobody there; held while start-up runs.
    void message(const std::string& text);

  private:
    bool mayWrite() const { return copy_ == Copy::Regular; }
    bool settingsRead() const {
        return files_ == Files::SettingsRead || files_ == Files::AlertMemoryRead;
    }
    void startup();
    void showStartupNotices(bool wait);
    void sayBeforeEnd(const std::string& text);
    void endAtStart(const std::string& text);
    bool handOverReplacement();
    void finishPreviousUpdate();
    bool claimInstance();
    bool chooseNewerBackup(const NewerBackupFound& found);
    void reportOpened(const OpenResult& opened);
    void offerRescueFiles();
    void startPeriodicTimers();
    void endProgram(Farewell how);
    void saveAtEnd(bool interactive);
    void terminate();
    void settingsSaved(bool ok, const std::string& error);

    LifeServices s_;
    ProgramHost& host_;
    Timers& timers_;
    ProgramPlace place_;
    Phase phase_ = Phase::Created;
    Copy copy_ = Copy::Undecided;
    Files files_ = Files::Unread;
    Saves saves_ = Saves::Fine;
    Farewell farewell_ = Farewell::None;
    std::string settingsError_;  // the last failure of a settings save (or of the read)
    StartupNotices notices_;
    ClockJumpWatch jumpWatch_;
};

}  // namespace quillet::lifecycle
