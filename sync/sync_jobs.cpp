// The network part of the service's two jobs.
#include "sync/sync_jobs.h"

#include "sync/caldav.h"
#include "sync/http.h"
#include "sync/url_rules.h"

namespace quillet::sync {
namespace {

SyncReport Failed(std::string error, bool passwordRefused = false) {
    SyncReport r;
    r.error = std::move(error);
    r.passwordRefused = passwordRefused;
    return r;
}

// Anything else that ends a job: a fault of ours, not of the server's. The job ends with the
// message, and nothing of the table is changed.
SyncReport Unexpected(const char* what) {
    return Failed(std::string("同步遇到了意外的错误，没有完成") +
                  (what && *what ? std::string("（") + what + "）" : std::string()));
}

}  // namespace

DiscoverOutcome RunDiscover(const SyncAccount& account, const std::string& password,
                            std::shared_ptr<std::atomic<bool>> cancel, int timeoutMs) {
    DiscoverOutcome out;
    const QUrl server = ReadServerUrl(account.serverUrl);
    if (std::string why = CheckServerUrl(server); !why.empty()) {
        out.report = Failed(why);
        return out;
    }
    QtTransport transport(server, account.user, password, std::move(cancel), timeoutMs);
    try {
        for (const FoundCalendar& c : DiscoverCalendars(transport, server))
            out.calendars.push_back({c.url, c.displayName});
        out.report.ok = true;
        if (out.calendars.empty()) {
            out.report.ok = false;
            out.report.error = "服务器上没有可以存放日程的日历";
        }
    } catch (const RemoteError& e) {
        out.report = Failed(e.what(), e.passwordRefused());
    } catch (const std::exception& e) {
        out.calendars.clear();
        out.report = Unexpected(e.what());
    } catch (...) {
        out.calendars.clear();
        out.report = Unexpected(nullptr);
    }
    return out;
}

SyncOutcome RunRemoteSync(const SyncAccount& account, const std::string& password,
                          const std::vector<ScheduleRecord>& records,
                          const std::filesystem::path& stateFile, const LunarYearList& lunar,
                          DateValue now, std::shared_ptr<std::atomic<bool>> cancel, int timeoutMs) {
    SyncOutcome out;
    std::string calendarText = account.calendarUrl;
    if (calendarText.empty()) {
        DiscoverOutcome found = RunDiscover(account, password, cancel, timeoutMs);
        if (!found.report.ok) {
            out.report = found.report;
            return out;
        }
        if (found.calendars.size() > 1) {
            std::string names;
            for (const CalendarChoice& c : found.calendars)
                names += (names.empty() ? "" : "、") + c.displayName;
            out.report = Failed("服务器上有多个日历，请选择一个：" + names);
            return out;
        }
        calendarText = found.calendars.front().url;
    }
    const QUrl calendar = ReadServerUrl(calendarText);
    if (std::string why = CheckServerUrl(calendar); !why.empty()) {
        out.report = Failed(why);
        return out;
    }
    try {
        QtTransport transport(calendar, account.user, password, std::move(cancel), timeoutMs);
        CalDavCalendar remote(transport, calendar);
        const SyncState state =
            LoadSyncState(stateFile, calendar.toString().toStdString(), account.user);
        out.result = SyncWithRemote(records, state, remote, lunar, now);
        out.report = out.result->report;
    } catch (const RemoteError& e) {
        out.result.reset();
        out.report = Failed(e.what(), e.passwordRefused());
    } catch (const std::exception& e) {
        out.result.reset();
        out.report = Unexpected(e.what());
    } catch (...) {
        out.result.reset();
        out.report = Unexpected(nullptr);
    }
    return out;
}

}  // namespace quillet::sync
