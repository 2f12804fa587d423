// AlertMemoryWriter: vqalerts.txt written on a worker thread after a scan tick, so that the
// tick does not wait for the disk (the file is replaced whole and flushed at every tick). The
// next write, and every write that must be on disk before the program goes on (finish), waits
// for the one on its way first: the file always ends up with the latest memory.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "engine/alert_memory.h"
#include "shell/background_write.h"

namespace quillet::shell {

class AlertMemoryWriter {
  public:
    // onFailure: a failed write, said on the interface thread.
    explicit AlertMemoryWriter(std::function<void(const std::string&)> onFailure);

    void writeLater(std::filesystem::path file, AlertMemory memory);
    // Waits for the write on its way (if any); its failure goes to onFailure.
    void finish();

  private:
    BackgroundWrite write_;
};

}  // namespace quillet::shell
