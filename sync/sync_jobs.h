// The network part of the service's two jobs, run on the worker thread (and by vqcal on its
// only thread): discovery from the server's address, and the first step of a sync. Faults are
// reported, never thrown.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "sync/sync_service.h"
#include "sync/two_way_sync.h"

namespace quillet::sync {

struct DiscoverOutcome {
    std::vector<CalendarChoice> calendars;
    SyncReport report;  // ok when the server could be asked (even when it has no calendar)
};
DiscoverOutcome RunDiscover(const SyncAccount& account, const std::string& password,
                            std::shared_ptr<std::atomic<bool>> cancel, int timeoutMs = 30000);

// The calendar a sync works with: the chosen one, else the server's address itself when it
// is a calendar, else the only calendar discovery finds (more than one: an error naming them).
struct SyncOutcome {
    std::optional<RemoteSyncResult> result;  // nothing when it failed (report says why)
    SyncReport report;
};
SyncOutcome RunRemoteSync(const SyncAccount& account, const std::string& password,
                          const std::vector<ScheduleRecord>& records,
                          const std::filesystem::path& stateFile, const LunarYearList& lunar,
                          DateValue now, std::shared_ptr<std::atomic<bool>> cancel,
                          int timeoutMs = 30000);

}  // namespace quillet::sync
