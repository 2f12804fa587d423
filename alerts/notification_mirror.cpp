#include "alerts/notification_mirror.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QListWidget>
#include <QTimer>
#include <string_view>
#include <unordered_map>

#include "alerts/reminder_window.h"
#include "data/schedule_record.h"

namespace quillet {

Notification AlertNotification(const std::string& subject, const std::string& notes) {
    return {"日程提醒: " + subject,
            notes,
            {{kSnoozeAction, "再提醒"}, {kDismissAction, "知道了"}},
            true};
}

NotificationMirror::NotificationMirror(ReminderWindow& window, const PendingAlerts& pending,
                                       const ScheduleTable& table, Notifier& notifier)
    : window_(window), pending_(pending), table_(table), notifier_(notifier) {
    window_.installEventFilter(this);
    // Rows arriving while the window is open (a later scan tick refills the list).
    if (auto* list = window_.findChild<QListWidget*>(QStringLiteral("CheckListBox1"))) {
        QAbstractItemModel* model = list->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { scheduleSync(); });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { scheduleSync(); });
        connect(model, &QAbstractItemModel::modelReset, this, [this] { scheduleSync(); });
    }
    notifier_.onAction = [this](uint32_t handle, const std::string& action) {
        onAction(handle, action);
    };
}

NotificationMirror::~NotificationMirror() {
    notifier_.onAction = nullptr;
    closeAll();
}

void NotificationMirror::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!on)
        closeAll();
    else if (window_.isVisible())
        sync();
}

bool NotificationMirror::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::Show)
            sync();
        else if (event->type() == QEvent::Hide)
            closeAll();
    }
    return false;
}

void NotificationMirror::scheduleSync() {
    // A refill clears the list and adds every row again: look once it is done.
    if (syncQueued_) return;
    syncQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        syncQueued_ = false;
        if (window_.isVisible()) sync();
    });
}

std::vector<std::string> NotificationMirror::notesOf(const std::vector<std::string>& keys) const {
    // One walk over the table for all of them (a catch-up can raise hundreds of rows at once);
    // each key takes the first record that has it, as a look-up by key does.
    std::vector<std::string> notes(keys.size());
    std::unordered_map<std::string_view, std::vector<size_t>> wanted;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!keys[i].empty()) wanted[keys[i]].push_back(i);
    for (size_t r = 0; r < table_.recordCount() && !wanted.empty(); ++r) {
        const auto it = wanted.find(table_.record(r).text(Field::Key));
        if (it == wanted.end()) continue;
        for (const size_t i : it->second) notes[i] = table_.record(r).text(Field::Content);
        wanted.erase(it);
    }
    return notes;
}

void NotificationMirror::sync() {
    if (!enabled_) return;
    const std::vector<std::string> rows = window_.listRows();
    size_t same = 0;
    while (same < shown_.size() && same < rows.size() && same < pending_.size() &&
           shown_[same].key == pending_.rows[same].key && shown_[same].subject == rows[same])
        ++same;
    for (size_t i = same; i < shown_.size(); ++i) notifier_.close(shown_[i].handle);
    shown_.resize(same);
    std::vector<std::string> keys;
    for (size_t i = same; i < rows.size(); ++i)
        keys.push_back(i < pending_.size() ? pending_.rows[i].key : std::string());
    const std::vector<std::string> notes = notesOf(keys);
    for (size_t i = same; i < rows.size(); ++i) {
        const std::string& key = keys[i - same];
        shown_.push_back(
            {key, rows[i], notifier_.notify(AlertNotification(rows[i], notes[i - same]))});
    }
}

void NotificationMirror::closeAll() {
    for (const Shown& s : shown_) notifier_.close(s.handle);
    shown_.clear();
}

void NotificationMirror::onAction(uint32_t handle, const std::string& action) {
    int row = -1;
    for (size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i].handle == handle) row = static_cast<int>(i);
    if (row < 0 || !window_.isVisible()) return;
    if (action != kSnoozeAction && action != kDismissAction) return;
    // The notifier has taken this one off the screen. Only its own alert is answered: the
    // other alerts stay on the screen, in the window and in their notifications until they are
    // answered themselves.
    shown_[static_cast<size_t>(row)].handle = 0;
    window_.answerRow(row, action == kSnoozeAction);
    // The row is gone from the window's list (unless a close took them all): so is its entry,
    // and the rows behind it keep their notifications.
    if (static_cast<size_t>(row) < shown_.size() && shown_[static_cast<size_t>(row)].handle == 0)
        shown_.erase(shown_.begin() + row);
}

}  // namespace quillet
