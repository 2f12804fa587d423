#include "shell/alert_memory_writer.h"

#include <QMetaObject>
#include <thread>

#include "data/atomic_file.h"

namespace quillet::shell {

struct AlertMemoryWriter::Job {
    uint64_t id = 0;
    std::string error;
    std::thread thread;
};

AlertMemoryWriter::AlertMemoryWriter(std::function<void(const std::string&)> onFailure)
    : onFailure_(std::move(onFailure)) {}

AlertMemoryWriter::~AlertMemoryWriter() {
    if (job_ && job_->thread.joinable()) job_->thread.join();
}

void AlertMemoryWriter::finish() {
    if (!job_) return;
    if (job_->thread.joinable()) job_->thread.join();
    const std::string error = std::move(job_->error);
    job_.reset();
    if (!error.empty() && onFailure_) onFailure_(error);
}

void AlertMemoryWriter::writeLater(std::filesystem::path file, AlertMemory memory) {
    finish();
    auto job = std::make_unique<Job>();
    job->id = ++jobs_;
    Job* running = job.get();
    job_ = std::move(job);
    // The text is made here, on the interface thread; the worker only writes its bytes.
    running->thread =
        std::thread([this, running, file = std::move(file), text = FormatAlertMemory(memory)] {
            const FileResult written = WriteFileAtomically(file, text);
            if (!written) running->error = written.message;
            const uint64_t id = running->id;
            // Joined (and a failure said) on the interface thread, unless the next write or
            // the end did so already.
            QMetaObject::invokeMethod(
                this,
                [this, id] {
                    if (job_ && job_->id == id) finish();
                },
                Qt::QueuedConnection);
        });
}

}  // namespace quillet::shell
