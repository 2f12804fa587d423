// The two-way sync of the schedule with one calendar collection, in two steps. The first runs
// on the worker thread over a copy of the records: it lists the server, fetches what changed,
// sends and deletes there, and says what the table is to become. The second runs where the
// table lives: it makes those changes to records still as they were copied, stores the table
// and only then gives the state to keep. Whatever moment a sync is cut short at, the next one
// completes it: new events go to paths made from their UIDs with If-None-Match: *, and two
// sides holding the same content are in step, never in conflict.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "core/clock.h"
#include "data/schedule_record.h"
#include "data/schedule_table.h"
#include "sync/remote_calendar.h"
#include "sync/sync_service.h"
#include "sync/sync_state.h"

namespace quillet::sync {

struct LocalChange {
    enum class Kind { Update, Add, Delete };
    Kind kind = Kind::Add;
    std::string key;        // Update, Delete: the record's key in the copy
    ScheduleRecord before;  // Update, Delete: the record as the copy held it
    ScheduleRecord after;   // Update, Add: what it becomes (an Add gets its key when applied)
    std::string uid;        // the state entry the change goes with
    std::optional<SyncEntry> revertTo;  // the entry to keep when the change cannot be made
    bool fromServer = true;             // counts as fetched (a conflict copy does not)
};

struct RemoteSyncResult {
    SyncReport report;  // ok stays false until the changes are applied
    std::vector<LocalChange> changes;
    SyncState state;                // the state once every change is made
    std::string previousSyncToken;  // kept instead when a change cannot be made
};

// Step one. Throws RemoteError when the server fails; what was sent before that is found again
// by the next sync.
RemoteSyncResult SyncWithRemote(const std::vector<ScheduleRecord>& records, const SyncState& state,
                                RemoteCalendar& remote, const LunarYearList& lunar, DateValue now);

struct ApplyResult {
    SyncReport report;
    std::optional<SyncState> state;  // to be saved; nothing when the table could not be stored
};

// Step two. store writes the table ("" when it is on disk). A record the user changed since
// the copy is left as it is, for the next sync, and so is the whole table while a record is
// being edited in it (not in Browse). When store fails, the table is put back.
ApplyResult ApplyLocalChanges(ScheduleTable& table, RemoteSyncResult result, const Clock& clock,
                              const std::function<std::string()>& store);

}  // namespace quillet::sync
