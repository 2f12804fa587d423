#include "shell/background_write.h"

#include <QMetaObject>
#include <thread>
#include <vector>

namespace quillet::shell {

struct BackgroundWrite::Job {
    uint64_t id = 0;
    std::string error;
    std::function<void()> afterSuccess;
    std::vector<std::function<void()>> thens;
    std::thread thread;
};

BackgroundWrite::BackgroundWrite(std::function<void(const std::string&)> onFailure)
    : onFailure_(std::move(onFailure)) {}

BackgroundWrite::~BackgroundWrite() {
    if (job_ && job_->thread.joinable()) job_->thread.join();
}

void BackgroundWrite::finish() {
    if (!job_) return;
    if (job_->thread.joinable()) job_->thread.join();
    const std::string error = std::move(job_->error);
    const std::function<void()> afterSuccess = std::move(job_->afterSuccess);
    const std::vector<std::function<void()>> thens = std::move(job_->thens);
    job_.reset();
    if (!error.empty()) {
        if (onFailure_) onFailure_(error);
    } else if (afterSuccess) {
        afterSuccess();
    }
    for (const std::function<void()>& then : thens) then();
}

void BackgroundWrite::whenDone(std::function<void()> then) {
    if (job_)
        job_->thens.push_back(std::move(then));
    else
        then();
}

void BackgroundWrite::start(std::function<std::string()> work, std::function<void()> afterSuccess) {
    finish();
    auto job = std::make_unique<Job>();
    job->id = ++jobs_;
    job->afterSuccess = std::move(afterSuccess);
    Job* running = job.get();
    job_ = std::move(job);
    running->thread = std::thread([this, running, work = std::move(work)] {
        running->error = work();
        // Joined (and a failure said) on the interface thread, unless the next write or the
        // end did so already.
        const uint64_t id = running->id;
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                if (job_ && job_->id == id) finish();
            },
            Qt::QueuedConnection);
    });
}

}  // namespace quillet::shell
