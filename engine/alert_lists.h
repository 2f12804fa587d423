// The working lists of the road of one reminder, owned by the main window and kept only in
// memory: the queue of due alerts, the snoozed alerts, the alerts shown so far, and the mark
// that a scan tick is running. Plain data: the scan appends to the queue, the reminder window
// reads, ticks, snoozes and empties it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillet {

// One queued alert. Rows are kept whole (subject, key and stamp together), so the three
// columns can never drift out of step.
struct PendingAlert {
    std::string subject;  // 主题 when queued, or a countdown's message
    std::string key;  // 标记 of the record; "时间到了!!!" for a countdown, "xxx" when consumed
    std::string stamp = "0";  // "0", or the date-time text at which a ticked alert comes back
    friend bool operator==(const PendingAlert&, const PendingAlert&) = default;
};

// The queue of due alerts; row i of the reminder window's list shows row i.
struct PendingAlerts {
    std::vector<PendingAlert> rows;

    size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    void append(std::string subject, std::string key, std::string stamp = "0") {
        rows.push_back({std::move(subject), std::move(key), std::move(stamp)});
    }
    void clear() { rows.clear(); }
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        out.reserve(rows.size());
        for (const PendingAlert& r : rows) out.push_back(r.subject);
        return out;
    }
};

// Alerts ticked when the reminder window closed, with the date-time text they come back at.
// Rows are never removed while the program runs.
struct SnoozedAlert {
    std::string subject;
    std::string key;
    std::string dueTime;
    // Put back into the queue by the snooze re-arm: no longer to come, whatever the clock
    // says after it is set back.
    bool cameBack = false;
    friend bool operator==(const SnoozedAlert&, const SnoozedAlert&) = default;
};
struct SnoozeList {
    std::vector<SnoozedAlert> rows;
    size_t size() const { return rows.size(); }
    void append(std::string subject, std::string key, std::string dueTime) {
        rows.push_back({std::move(subject), std::move(key), std::move(dueTime), false});
    }
};

// Every alert that was in the reminder window when it closed, in order, since start-up.
struct RemindedAlert {
    std::string subject;
    std::string key;
    friend bool operator==(const RemindedAlert&, const RemindedAlert&) = default;
};
struct RemindedList {
    std::vector<RemindedAlert> rows;
    size_t size() const { return rows.size(); }
    void append(std::string subject, std::string key) {
        rows.push_back({std::move(subject), std::move(key)});
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        out.reserve(rows.size());
        for (const RemindedAlert& r : rows) out.push_back(r.subject);
        return out;
    }
};

// Set for the whole scan tick. Commands that change or copy the ScheduleTable wait while it is
// set; closing the reminder window waits too.
struct ScanBusy {
    bool set = false;
    explicit operator bool() const { return set; }
};

// Marks a scan tick as running for a scope; the mark is cleared however the scope is left.
class ScanBusyScope {
  public:
    explicit ScanBusyScope(ScanBusy& busy) : busy_(busy) { busy_.set = true; }
    ~ScanBusyScope() { busy_.set = false; }
    ScanBusyScope(const ScanBusyScope&) = delete;
    ScanBusyScope& operator=(const ScanBusyScope&) = delete;

  private:
    ScanBusy& busy_;
};

// The lists together, as the main window owns them.
struct AlertLists {
    PendingAlerts pending;
    SnoozeList snoozed;
    RemindedList reminded;
    ScanBusy scanBusy;
};

// The subject of a countdown row's key, which matches no record.
inline constexpr std::string_view kCountdownKey = "时间到了!!!";

}  // namespace quillet
