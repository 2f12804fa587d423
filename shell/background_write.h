// BackgroundWrite: one file write at a time on a worker thread, so that the command or tick
// that asks for it does not wait for the disk. A new write first waits for the one on its way,
// so two writes never cross and the file ends up with the latest contents. A failure is said
// on the interface thread: when the worker is done, or at finish() if that comes first.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace quillet::shell {

class BackgroundWrite : public QObject {
  public:
    // onFailure: the error text of a write that failed.
    explicit BackgroundWrite(std::function<void(const std::string&)> onFailure);
    ~BackgroundWrite() override;

    // Runs work (which returns "" or an error text) on a worker thread, after the write on
    // its way (if any) has finished; afterSuccess, when given, runs on the interface thread
    // once the work has succeeded.
    void start(std::function<std::string()> work, std::function<void()> afterSuccess = {});
    // Waits for the write on its way (if any); its failure goes to onFailure.
    void finish();
    // Runs then on the interface thread once the write on its way is done, after that write's
    // own callbacks (at once when no write is on its way).
    void whenDone(std::function<void()> then);
    // Whether a write is on its way.
    bool busy() const { return job_ != nullptr; }

  private:
    struct Job;
    std::function<void(const std::string&)> onFailure_;
    std::unique_ptr<Job> job_;
    uint64_t jobs_ = 0;
};

}  // namespace quillet::shell
