// BackupWriter: user_bak.cds written so that the command that asks for it does not wait for
// the disk. When user.cds holds the table as it stands (UserFileMark), the backup is a copy of
// user.cds: the copy is made at once, from the file's pages still in memory, and the flush to
// disk and the rename over user_bak.cds follow on a worker thread. Otherwise the table is
// written whole, as a command did before. Either way a crash leaves the old backup or the new
// one, never a mixture; user.cds is never touched here.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/table_files.h"
#include "shell/background_write.h"
#include "shell/user_file_mark.h"

namespace quillet::shell {

class BackupWriter {
  public:
    // onLateFailure: a failure of a copy that was still on its way when write() returned,
    // said on the interface thread.
    explicit BackupWriter(std::function<void(const std::string&)> onLateFailure);

    // The backup of table: "" or the error known by now. A copy still on its way is finished
    // first, so that two backups never cross.
    std::string write(const ScheduleTable& table, const TableFiles& files,
                      const std::optional<UserFileMark>& userFile);
    // Waits for the copy on its way (if any) to be on disk; its failure goes to onLateFailure.
    void finish();
    // Whether a copy is on its way.
    bool busy() const { return copy_.busy(); }

  private:
    BackgroundWrite copy_;
};

}  // namespace quillet::shell
