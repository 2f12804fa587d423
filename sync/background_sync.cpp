// The real SyncService: the network part of each job runs on a thread of its own; the table is
// read when a job starts and changed when it ends, both on the interface thread.
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "calendar/lunar_year_list.h"
#include "core/clock.h"
#include "data/schedule_table.h"
#include "sync/sync_jobs.h"
#include "sync/sync_service.h"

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
        if (busy_) {
            answerLater([done] { done({}, BusyReport()); });
            return;
        }
        runInBackground([account, password,
                         cancel = cancel_] { return sync::RunDiscover(account, password, cancel); },
                        [this, done](sync::DiscoverOutcome out) {
                            busy_ = false;
                            done(std::move(out.calendars), std::move(out.report));
                        });
    }

    void syncNow(const SyncAccount& account, const std::string& password,
                 std::function<void(SyncReport)> done) override {
        if (busy_) {
            answerLater([done] { done(BusyReport()); });
            return;
        }
        // The copy the network part works from (the stored records, not an edit in progress);
        // the table itself stays on this thread.
        std::vector<ScheduleRecord> records = host_.table->records();
        const std::filesystem::path stateFile = host_.programFolder / kSyncStateFile;
        const DateValue now = host_.clock->now();
        const LunarYearList* lunar = host_.lunar;
        runInBackground(
            [account, password, records = std::move(records), stateFile, now, lunar,
             cancel = cancel_] {
                return sync::RunRemoteSync(account, password, records, stateFile, *lunar, now,
                                           cancel);
            },
            [this, stateFile, done](sync::SyncOutcome out) {
                finishSync(std::move(out), stateFile, done);
            });
    }

    bool busy() const override { return busy_; }

  private:
    static SyncReport BusyReport() {
        SyncReport r;
        r.error = "上一次同步还没有结束";
        return r;
    }

    void answerLater(std::function<void()> answer) {
        QMetaObject::invokeMethod(&context_, std::move(answer), Qt::QueuedConnection);
    }

    // The end of a sync, on the interface thread: the table is changed once nothing else is
    // changing it, stored, and only then the state is kept.
    void finishSync(sync::SyncOutcome out, std::filesystem::path stateFile,
                    std::function<void(SyncReport)> done) {
        if (!out.result) {
            busy_ = false;
            done(std::move(out.report));
            return;
        }
        if ((host_.tableBusy && host_.tableBusy()) ||
            host_.table->state() != ScheduleTable::State::Browse) {
            QTimer::singleShot(200, &context_,
                               [this, out = std::move(out), stateFile, done]() mutable {
                                   finishSync(std::move(out), stateFile, done);
                               });
            return;
        }
        sync::ApplyResult applied = sync::ApplyLocalChanges(*host_.table, std::move(*out.result),
                                                            *host_.clock, host_.store);
        if (applied.state) {
            // Lost, the state only costs the next sync a comparison of every event.
            try {
                sync::SaveSyncState(stateFile, *applied.state);
            } catch (const std::exception&) {
            }
        }
        busy_ = false;
        done(std::move(applied.report));
    }

    template <typename Work, typename Then>
    void runInBackground(Work work, Then then) {
        busy_ = true;
        // The destructor waits for the thread before context_ goes, and an answer still
        // queued for context_ then goes with it: no answer reaches a destroyed service.
        QMetaObject::invokeMethod(
            &worker_,
            [this, work = std::move(work), then = std::move(then)]() mutable {
                // A fault the job did not expect ends it with a message: an exception must
                // never leave the thread's event loop, which would end the program.
                decltype(work()) result;
                try {
                    result = work();
                } catch (const std::exception& e) {
                    result = {};
                    result.report.error =
                        std::string("同步遇到了意外的错误，没有完成（") + e.what() + "）";
                } catch (...) {
                    result = {};
                    result.report.error = "同步遇到了意外的错误，没有完成";
                }
                QMetaObject::invokeMethod(
                    &context_,
                    [result = std::move(result), then = std::move(then)]() mutable {
                        then(std::move(result));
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
