#include "shell/backup_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "data/atomic_file.h"

namespace quillet::shell {

namespace fs = std::filesystem;

std::optional<FileState> StateOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return std::nullopt;
    return FileState{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<int64_t>(st.st_size),
                     static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

namespace {

std::string CannotWrite(const fs::path& target, int error) {
    return "无法写入文件 " + target.string() + "：" + SystemErrorText(error);
}

// The second half of an atomic replacement, for a temporary file already filled: its data to
// disk, the rename over target, the folder entry to disk. On failure the temporary file goes
// and target stays as it was. The messages name target, as the whole write's do.
std::string FlushAndRename(const fs::path& temp, const fs::path& target) {
    std::string error;
    int fd;
    do {
        fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        error = CannotWrite(target, errno);
    } else {
        if (::fsync(fd) != 0) error = CannotWrite(target, errno);
        ::close(fd);
    }
    if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        error = "无法替换文件 " + target.string() + "：" + SystemErrorText(errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    const fs::path folder = target.parent_path();
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        // Some file systems refuse fsync on folders; the rename has happened by then.
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace

BackupWriter::BackupWriter(std::function<void(const std::string&)> onLateFailure)
    : copy_(std::move(onLateFailure)) {}

void BackupWriter::finish() {
    copy_.finish();
}

std::string BackupWriter::write(const ScheduleTable& table, const TableFiles& files,
                                const std::optional<UserFileMark>& userFile) {
    finish();
    const fs::path user = files.user();
    fs::path journal = user;
    journal += "-journal";
    std::error_code ec;
    if (userFile && userFile->change == table.lastChange() && StateOf(user) == userFile->file &&
        !fs::exists(journal, ec)) {
        const fs::path target = files.backup();
        const fs::path temp = TempPathFor(target);
        fs::remove(temp, ec);
        if (fs::copy_file(user, temp, fs::copy_options::overwrite_existing, ec) &&
            StateOf(user) == userFile->file) {
            copy_.start([temp, target] { return FlushAndRename(temp, target); });
            return {};
        }
        fs::remove(temp, ec);
    }
    const FileResult written = SaveToBackup(table, files);
    return written ? std::string() : written.message;
}

}  // namespace quillet::shell
