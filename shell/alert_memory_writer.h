// AlertMemoryWriter: vqalerts.txt written on a worker thread after a scan tick, so that the
// tick does not wait for the disk (the file is replaced whole and flushed at every tick). The
// next write, and every write that must be on disk before the program goes on (finish), waits
// for the one on its way first: the file always ends up with the latest memory.
#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/alert_memory.h"

namespace quillet::shell {

class AlertMemoryWriter : public QObject {
  public:
    // onFailure: a failed write, said on the interface thread.
    explicit AlertMemoryWriter(std::function<void(const std::string&)> onFailure);
    ~AlertMemoryWriter() override;

    void writeLater(std::filesystem::path file, AlertMemory memory);
    // Waits for the write on its way (if any); its failure goes to onFailure.
    void finish();

  private:
    struct Job;
    std::function<void(const std::string&)> onFailure_;
    std::unique_ptr<Job> job_;
    uint64_t jobs_ = 0;
};

}  // namespace quillet::shell
