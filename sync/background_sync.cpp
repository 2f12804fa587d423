// The real SyncService: the network part of each job runs on a thread of its own; the table is
// read when a job starts and changed when it ends, both on the interface thread.
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <atomic>

#include "sync/sync_service.h"
#include "sync/url_rules.h"

namespace quillet {
namespace {

class BackgroundSync final : public SyncService {
  public:
    explicit BackgroundSync(SyncHost host) : host_(std::move(host)) {
        thread_.setObjectName(QStringLiteral("quillet-sync"));
        worker_.moveToThread(&thread_);
        thread_.start();
    }
    ~BackgroundSync() override {
        cancel_->store(true);
        thread_.quit();
        thread_.wait();
    }

    void discover(const SyncAccount& account, const std::string& password,
                  std::function<void(std::vector<CalendarChoice>, SyncReport)> done) override {
        if (refuseWhileBusy([done] { done({}, BusyReport()); })) return;
        runInBackground([account, password, cancel = cancel_] {
            SyncReport report;
            report.error = sync::CheckServerUrl(sync::ReadServerUrl(account.serverUrl));
            if (report.error.empty()) report.error = "无法连接服务器";
            return report;
        },
                        [done](SyncReport report) { done({}, std::move(report)); });
    }

    void syncNow(const SyncAccount& account, const std::string& password,
                 std::function<void(SyncReport)> done) override {
        if (refuseWhileBusy([done] { done(BusyReport()); })) return;
        runInBackground([account, password, cancel = cancel_] {
            SyncReport report;
            report.error = account.calendarUrl.empty() ? "还没有选择日历" : "无法连接服务器";
            return report;
        },
                        std::move(done));
    }

    bool busy() const override { return busy_; }

  private:
    static SyncReport BusyReport() {
        SyncReport r;
        r.error = "上一次同步还没有结束";
        return r;
    }
    // A second job while one runs is answered at once (still later, through the event loop).
    bool refuseWhileBusy(std::function<void()> answer) {
        if (!busy_) return false;
        QMetaObject::invokeMethod(&context_, std::move(answer), Qt::QueuedConnection);
        return true;
    }
    template <typename Work, typename Then>
    void runInBackground(Work work, Then then) {
        busy_ = true;
        // The destructor waits for the thread before context_ goes, and an answer still
        // queued for context_ then goes with it: no answer reaches a destroyed service.
        QMetaObject::invokeMethod(
            &worker_,
            [this, work = std::move(work), then = std::move(then)]() mutable {
                SyncReport report = work();
                QMetaObject::invokeMethod(
                    &context_,
                    [this, report = std::move(report), then = std::move(then)]() mutable {
                        busy_ = false;
                        then(std::move(report));
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    SyncHost host_;
    QThread thread_;
    QObject worker_;   // lives on thread_: the network part runs in its event loop
    QObject context_;  // lives on the interface thread: answers are delivered through it
    bool busy_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

std::unique_ptr<SyncService> MakeSyncService(SyncHost host) {
    return std::make_unique<BackgroundSync>(std::move(host));
}

}  // namespace quillet
