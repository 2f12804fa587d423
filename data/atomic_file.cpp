#include "data/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "core/regular_file.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::string Describe(const std::string& what, const fs::path& file, int error) {
    return what + " " + file.string() + "：" + SystemErrorText(error);
}

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// fsync of the file's data. Messages name the target: the temporary name means nothing to the
// user.
FileResult SyncFile(const fs::path& file, const fs::path& target) {
    const int fd = OpenRetrying(file.c_str(), O_RDONLY);
    if (fd < 0) return FileResult::Fail(Describe("无法写入文件", target, errno));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    if (rc != 0) return FileResult::Fail(Describe("无法写入文件", target, err));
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
    const char* what = "系统错误";
    switch (error) {
        case ENOSPC:
            what = "磁盘空间不足";
            break;
        case EDQUOT:
            what = "超出磁盘配额";
            break;
        case EACCES:
        case EPERM:
            what = "没有权限";
            break;
        case EROFS:
            what = "文件系统是只读的";
            break;
        case EIO:
            what = "磁盘读写错误";
            break;
        case ENOENT:
            what = "文件或文件夹不存在";
            break;
        case EISDIR:
            what = "路径是一个文件夹";
            break;
        case ENOTDIR:
            what = "路径中有一段不是文件夹";
            break;
        case ENAMETOOLONG:
            what = "文件名太长";
            break;
        case EMFILE:
        case ENFILE:
            what = "打开的文件太多";
            break;
        case EBUSY:
        case ETXTBSY:
            what = "文件正被占用";
            break;
        default:
            break;
    }
    return std::string(what) + "（" + std::error_code(error, std::generic_category()).message() +
           "）";
}

std::string ModifiedTimeText(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    struct tm local {};
    const time_t secs = st.st_mtim.tv_sec;
    localtime_r(&secs, &local);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buf;
}

bool ModifiedLater(const fs::path& file, const fs::path& than) {
    struct stat a {
    }, b{};
    if (::stat(file.c_str(), &a) != 0 || ::stat(than.c_str(), &b) != 0) return false;
    if (a.st_mtim.tv_sec != b.st_mtim.tv_sec) return a.st_mtim.tv_sec > b.st_mtim.tv_sec;
    return a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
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
    if (result) result = SyncFile(temp, target);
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
        if (fd < 0) return FileResult::Fail(Describe("无法写入文件", target, errno));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                const int err = n < 0 ? errno : EIO;
                ::close(fd);
                return FileResult::Fail(Describe("无法写入文件", target, err));
            }
            done += static_cast<size_t>(n);
        }
        if (::close(fd) != 0) return FileResult::Fail(Describe("无法写入文件", target, errno));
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
