// SyncControl: the program's side of the calendar sync. It runs a sync in the background at
// the chosen interval while the sync is on (a round is skipped while one runs), and for
// "立即同步" and the calendar list; it finds the password (this run's memory, the desktop's
// secret store, or the user), and tells the user of faults once per streak (tray tip and a
// message), of a refused password by asking again, and of events the records cannot
// represent. The window parts reach the user through the hooks, so the logic is tested with a
// fake service, a fake secret store and fake dialogs.
#pragma once

#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/sync_settings.h"
#include "sync/sync_service.h"

namespace quillet {
class SecretStore;
}

namespace quillet::shell {

struct SyncHooks {
    // An information box (the shell keeps it quiet while ending).
    std::function<void(const std::string&)> message;
    // The tray tip's sync line; "" takes it away.
    std::function<void(const std::string&)> trayNote;
    // Asks the user for the password; nothing when cancelled.
    std::function<std::optional<std::string>(const std::string&)> askPassword;
    // After a sync changed the table: the views show it.
    std::function<void()> tableChanged;
};

// The address may be used for the sync: "" when it may, else why not (one Chinese line).
std::string SyncAddressProblem(const std::string& server);

class SyncControl {
  public:
    SyncControl(SyncService& service, SecretStore* secrets, SyncHooks hooks);

    // The settings as they now stand: the interval timer runs while the sync is on.
    void apply(const SyncSettings& settings);
    const SyncSettings& settings() const { return settings_; }

    // A round `ms` from now when the sync is on (the program's start does not wait a whole
    // interval); firstRound() is its timer.
    void startRoundSoon(int ms);
    QTimer& firstRound() { return firstRound_; }
    // One round of the interval timer: nothing while off or while a job (or a question) runs.
    void tick();
    // "立即同步": a round now, whether on or off, and its outcome said.
    void syncNow();
    // The calendars of the account, for the sync page's list: `done` runs when they were
    // found; a fault is said instead.
    void discover(std::function<void(std::vector<CalendarChoice>)> done);

    // A password typed on the sync page: kept for this run and written to the secret store.
    void setPassword(const std::string& password);

    bool running() const { return running_; }
    QTimer& timer() { return timer_; }

  private:
    enum class Job { Round, Manual, Discover };
    void start(Job job, std::function<void(std::vector<CalendarChoice>)> discovered = {});
    // Calls `go` with the password when one is found; otherwise ends the job.
    void withPassword(Job job, std::function<void(const std::string&)> go);
    std::optional<std::string> ask(const std::string& why);
    void run(Job job, const std::string& password,
             std::function<void(std::vector<CalendarChoice>)> discovered);
    void finished(Job job, const SyncReport& report);
    void fault(Job job, const std::string& text);
    void faultCleared();
    void note(const std::string& text);  // the tray tip's sync line
    void noStore(const std::string& text);
    SyncAccount account() const;
    bool sameAccount(const SyncSettings& other) const;

    SyncService& service_;
    SecretStore* secrets_;
    SyncHooks hooks_;
    SyncSettings settings_;
    QTimer timer_;
    QTimer firstRound_;

    bool asking_ = false;                  // a password question is open
    bool running_ = false;                 // a job from here (or its password) is under way
    std::optional<std::string> password_;  // this run's memory, for the account in settings_
    bool storeMissing_ = false;            // the secret store said it does not run
    bool storeMissingTold_ = false;        // ... and the user has been told, once per run
    bool askedWithoutStore_ = false;       // asked once this run for lack of a store
    bool roundsWaitForPassword_ = false;   // the user cancelled the question: rounds wait
    std::string lastFault_;                // the fault the user has been told of
    bool noteShown_ = false;               // the tray tip carries a sync line
};

}  // namespace quillet::shell
