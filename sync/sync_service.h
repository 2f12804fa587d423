// The background CalDAV sync as the program sees it: discovery of the user's calendars and one
// two-way sync of the schedule table with the chosen calendar, both run on a worker thread and
// answered on the interface thread. The shell makes the real one with MakeSyncService; tests of
// the shell use a fake of their own.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillet {

class ScheduleTable;
class LunarYearList;
class Clock;

struct SyncAccount {
    std::string serverUrl;  // as the user typed it (https://…, or http(s)://loopback…)
    std::string user;
    std::string calendarUrl;  // absolute URL of the chosen calendar collection; empty: not chosen
};
struct CalendarChoice {
    std::string url;
    std::string displayName;
};
struct SyncReport {
    bool ok = false;
    std::string error;             // one Chinese line for the tray tip / message box when !ok
    bool passwordRefused = false;  // the server said 401/403: the program asks for the password
    int sent = 0, fetched = 0, deletedHere = 0, deletedThere = 0, conflicts = 0;
    std::vector<std::string> leftOnServer;  // events the records cannot represent, new since
                                            // the last report (each listed once, ever)
    std::vector<std::string> notSent;       // records the server refused ("subject：why"), each
                                            // listed once until it changes; kept here only
    std::vector<std::string> notWritable;   // records no event can hold ("subject：why"), each
                                            // listed once while it stays so; kept here only
    std::vector<std::string> notDeleted;    // events the server would not delete ("subject：
                                            // why"), each listed once; asked again next time
};
class SyncService {
  public:
    virtual ~SyncService() = default;
    // Both work in the background and call `done` later on the calling (interface) thread,
    // through its event loop; they never block it. One job at a time: busy() while one runs.
    virtual void discover(const SyncAccount&, const std::string& password,
                          std::function<void(std::vector<CalendarChoice>, SyncReport)> done) = 0;
    virtual void syncNow(const SyncAccount&, const std::string& password,
                         std::function<void(SyncReport)> done) = 0;
    virtual bool busy() const = 0;
};

// What the real service needs from the program. Everything here is used on the interface
// thread only (the thread that calls MakeSyncService, discover and syncNow).
struct SyncHost {
    // The program's table. A sync reads a copy of its records when it starts and changes the
    // table once, at its end; records the user changed in between are left for the next sync.
    ScheduleTable* table = nullptr;
    // Writes the table to user.cds the way every command does (EditorEnvironment::saveSchedule):
    // "" when it is on disk, else the error text. A sync reports success only after it.
    std::function<std::string()> store;
    // True while the table must not be changed (a scan tick or an edit in progress); the end
    // of a sync waits until it is false. May be left empty.
    std::function<bool()> tableBusy;
    // The folder of user.cds (the program folder, or the per-user one): the sync state (which
    // record is which event, the ETags) is kept there in kSyncStateFile, written crash-safely.
    // It never holds the password.
    std::filesystem::path programFolder;
    const LunarYearList* lunar = nullptr;  // both outlive the service
    const Clock* clock = nullptr;
};

inline constexpr const char* kSyncStateFile = "sync_state.json";

// The service on a thread of its own. Must be made, used and destroyed on the interface
// thread; destroying it while a job runs waits for the network part to end (at most one
// request's time limit) and drops the answer.
std::unique_ptr<SyncService> MakeSyncService(SyncHost host);

}  // namespace quillet
