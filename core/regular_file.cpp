#include "core/regular_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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
    if (error == ELOOP) return "符号链接指向自己（循环的符号链接），不能读取";
    if (error == EACCES || error == EPERM) return "没有读取的权限";
    return std::error_code(error, std::generic_category()).message();
}

FileRead CheckRegularFile(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return FromErrno(errno);
    return FromStat(st);
}

namespace {

long long ChangedNs(const struct stat& st) {
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

// Opens a regular file for reading; fd is -1 on failure. Refused by name first, so that a
// device is not even opened; then, since opening a FIFO for reading waits for a writer unless
// it is opened without blocking, the type is proved again on what was opened.
FileRead OpenRegularFile(const std::filesystem::path& file, int& fd, struct stat& st) {
    fd = -1;
    if (FileRead checked = CheckRegularFile(file); !checked) return checked;
    int opened;
    do {
        opened = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) return FromErrno(errno);
    if (::fstat(opened, &st) != 0) {
        const int error = errno;
        ::close(opened);
        return {FileReadStatus::Failed, error};
    }
    if (FileRead regular = FromStat(st); !regular) {
        ::close(opened);
        return regular;
    }
    // A regular file reads the same either way; the flag goes so that no read ever gives up
    // with "try again".
    const int flags = ::fcntl(opened, F_GETFL);
    if (flags >= 0) ::fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
    fd = opened;
    return {};
}

}  // namespace

MappedFile::~MappedFile() {
    release();
}

void MappedFile::release() {
    if (data_) ::munmap(data_, size_);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    data_ = nullptr;
    size_ = 0;
}

bool MappedFile::unchanged() const {
    if (fd_ < 0) return true;
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && static_cast<size_t>(st.st_size) == size_ &&
           ChangedNs(st) == changedNs_;
}

FileRead MapRegularFile(const std::filesystem::path& file, MappedFile& mapped) {
    mapped.release();
    int fd;
    struct stat st {};
    if (FileRead opened = OpenRegularFile(file, fd, st); !opened) return opened;
    mapped.fd_ = fd;
    mapped.changedNs_ = ChangedNs(st);
    if (st.st_size <= 0) return {};
    const auto size = static_cast<size_t>(st.st_size);
    // A large file is brought in at once: the pages are the system's copy of the file, so this
    // costs a small part of what touching them one by one would. A small one comes in as it
    // is first read, a few dozen steps of several pages each on the readers' own threads,
    // which is less than the one step here (measured: 3 % of an agenda of one day at 10,000
    // records, a 1.2 MB file; at 100,000 records, 12 MB, bringing it in at once is 5 % faster).
    constexpr size_t kBroughtInAtOnce = size_t{4} << 20;
    const int flags = MAP_PRIVATE | (size >= kBroughtInAtOnce ? MAP_POPULATE : 0);
    void* data = ::mmap(nullptr, size, PROT_READ, flags, fd, 0);
    if (data == MAP_FAILED) {
        const int error = errno;
        mapped.release();
        return {FileReadStatus::Failed, error};
    }
    mapped.data_ = data;
    mapped.size_ = size;
    return {};
}

namespace {

// What the guard's handler says and ends with: set before it is installed, read only there.
const char* g_cutMessage = "";
size_t g_cutMessageLength = 0;
int g_cutStatus = 1;
struct sigaction g_beforeCutGuard {};

void EndAtCut(int) {
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, g_cutMessage, g_cutMessageLength);
    ::_exit(g_cutStatus);
}

}  // namespace

CutMappedFileGuard::CutMappedFileGuard(const char* message, int status) {
    g_cutMessage = message;
    g_cutMessageLength = std::strlen(message);
    g_cutStatus = status;
    struct sigaction cut {};
    cut.sa_handler = &EndAtCut;
    sigemptyset(&cut.sa_mask);
    installed_ = ::sigaction(SIGBUS, &cut, &g_beforeCutGuard) == 0;
}

CutMappedFileGuard::~CutMappedFileGuard() {
    if (installed_) ::sigaction(SIGBUS, &g_beforeCutGuard, nullptr);
}

FileRead ReadRegularFile(const std::filesystem::path& file, std::string& bytes) {
    bytes.clear();
    int fd;
    struct stat st {};
    if (FileRead opened = OpenRegularFile(file, fd, st); !opened) return opened;
    const Descriptor d(fd);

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
