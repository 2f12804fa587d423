// Reading the files that come from outside the program (settings, lunar year list, banner
// list, version files, table files). Only regular files are read: a FIFO in a file's place
// would block the open for ever and a device such as /dev/zero never ends, so anything else
// is refused the way an unreadable file is. POSIX calls only; a Windows port replaces the
// .cpp file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillet {

enum class FileReadStatus {
    Ok,
    Missing,     // nothing under that name (or a symbolic link to nothing)
    NotRegular,  // a FIFO, socket, device or folder
    Failed,      // a regular file that could not be opened or read
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Ok;
    int error = 0;  // errno of Missing and Failed
    bool ok() const { return status == FileReadStatus::Ok; }
    explicit operator bool() const { return ok(); }
    // Why, in words for a message: "文件不存在", "不是普通文件，不能读取", or the system's text.
    std::string reason() const;
};

// Reads the whole file (following symbolic links) into bytes. The type is proved on the
// opened descriptor, which is opened without blocking, so a file swapped for a FIFO between
// a check and the read is refused too. On failure bytes is empty.
FileRead ReadRegularFile(const std::filesystem::path& file, std::string& bytes);

// A regular file's bytes in memory without a copy: the system's own pages of the file, mapped
// read-only (a fresh copy of a large file costs more than reading it). The bytes are the file's
// as long as it is mapped: a write into the file changes them, and reading a part that another
// program cut off raises a fault. A reader therefore asks unchanged() after it has read them,
// and guards the reading against the cut (CutMappedFileGuard).
class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }
    // Whether the file mapped still has the length and the time of last change it had then
    // (a file renamed into its place meanwhile does not change the mapped one).
    bool unchanged() const;

  private:
    friend FileRead MapRegularFile(const std::filesystem::path& file, MappedFile& mapped);
    void release();

    int fd_ = -1;
    void* data_ = nullptr;
    size_t size_ = 0;
    long long changedNs_ = 0;
};

// Maps the whole regular file (following symbolic links), refusing what ReadRegularFile
// refuses. An empty file gives no bytes.
FileRead MapRegularFile(const std::filesystem::path& file, MappedFile& mapped);

// While one stands, reading a part of a mapped file that another program cut off ends the
// process at once, with message on standard error and the exit status given, instead of the
// crash the system makes of it. For a run that has written nothing yet (vqcal reading a table).
class CutMappedFileGuard {
  public:
    CutMappedFileGuard(const char* message, int status);
    ~CutMappedFileGuard();
    CutMappedFileGuard(const CutMappedFileGuard&) = delete;
    CutMappedFileGuard& operator=(const CutMappedFileGuard&) = delete;

  private:
    bool installed_ = false;
};

// Whether the name is a regular file now, for the readers that let a library open the file by
// its name (SQLite, the picture loader): called right before handing the name on.
FileRead CheckRegularFile(const std::filesystem::path& file);

}  // namespace quillet
