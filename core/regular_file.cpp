#include "core/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quillet {

namespace {

FileRead FromStat(const struct stat& st) {
    if (!S_ISREG(st.st_mode)) return {FileReadStatus::NotRegular, 0};
    return {};
}

FileRead FromErrno(int error) {
    if (error == ENOENT || error == ENOTDIR) return {FileReadStatus::Missing, error};
    return {FileReadStatus::Failed, error};
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

std::string FileRead::reason() const {
    switch (status) {
        case FileReadStatus::Ok:
            return {};
        case FileReadStatus::Missing:
            return "文件不存在";
        case FileReadStatus::NotRegular:
            return "不是普通文件，不能读取";
        case FileReadStatus::Failed:
            break;
    }
    return std::error_code(error, std::generic_category()).message();
}

FileRead CheckRegularFile(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return FromErrno(errno);
    return FromStat(st);
}

FileRead ReadRegularFile(const std::filesystem::path& file, std::string& bytes) {
    bytes.clear();
    // Refused by name first, so that a device is not even opened.
    if (FileRead checked = CheckRegularFile(file); !checked) return checked;
    // Opening a FIFO for reading waits for a writer unless it is opened without blocking; the
    // type is proved again on what was opened.
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return FromErrno(errno);
    const Descriptor d(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {FileReadStatus::Failed, errno};
    if (FileRead opened = FromStat(st); !opened) return opened;
    // A regular file reads the same either way; the flag goes so that no read ever gives up
    // with "try again".
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            bytes.clear();
            return {FileReadStatus::Failed, error};
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return {};
}

}  // namespace quillet
