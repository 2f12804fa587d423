#include "data/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/regular_file.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::string Describe(const std::string& what, const fs::path& file, int error) {
    return what + " " + file.string() + ": " + SystemErrorText(error);
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// fsync of the file's data and of the folder entry that names it.
FileResult SyncFile(const fs::path& file) {
    const int fd = OpenRetrying(file.c_str(), O_RDONLY);
    if (fd < 0) return FileResult::Fail(Describe("无法打开文件", file, errno));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) return FileResult::Fail(Describe("无法写入磁盘", file, err));
    return {};
}

void SyncFolder(const fs::path& folder) {
    // Some file systems refuse fsync on folders; the rename itself has happened by then, so
    // there is nothing better to do than to carry on.
    const int fd = OpenRetrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string SystemErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

fs::path TempPathFor(const fs::path& target) {
    fs::path temp = target;
    temp += ".tmp";
    return temp;
}

FileResult ReplaceFileAtomically(const fs::path& target,
                                 const std::function<FileResult(const fs::path&)>& fill) {
    const fs::path temp = TempPathFor(target);
    // A temporary file left by a crash in an earlier write is stale by definition.
    ::unlink(temp.c_str());
    FileResult result = fill(temp);
    if (result) result = SyncFile(temp);
    if (result && ::rename(temp.c_str(), target.c_str()) != 0)
        result = FileResult::Fail(Describe("无法替换文件", target, errno));
    if (!result) {
        ::unlink(temp.c_str());
        return result;
    }
    SyncFolder(target.parent_path());
    return {};
}

FileResult WriteFileAtomically(const fs::path& target, std::string_view bytes) {
    return ReplaceFileAtomically(target, [&](const fs::path& temp) -> FileResult {
        const int fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) return FileResult::Fail(Describe("无法创建文件", temp, errno));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int err = n < 0 ? errno : EIO;
                ::close(fd);
                return FileResult::Fail(Describe("无法写入文件", temp, err));
            }
            done += static_cast<size_t>(n);
        }
        if (::close(fd) != 0) return FileResult::Fail(Describe("无法写入文件", temp, errno));
        return {};
    });
}

FileResult ReadWholeFile(const fs::path& file, std::string& bytes) {
    const FileRead r = ReadRegularFile(file, bytes);
    if (!r) return FileResult::Fail("无法读取文件 " + file.string() + ": " + r.reason());
    return {};
}

FileResult CopyFileAtomically(const fs::path& source, const fs::path& target) {
    std::string bytes;
    if (FileResult r = ReadWholeFile(source, bytes); !r) return r;
    return WriteFileAtomically(target, bytes);
}

}  // namespace quillet
