// Reading the files that come from outside the program (settings, lunar year list, banner
// list, version files, table files). Only regular files are read: a FIFO in a file's place
// would block the open for ever and a device such as /dev/zero never ends, so anything else
// is refused the way an unreadable file is. POSIX calls only; a Windows port replaces the
// .cpp file.
#pragma once

#include <filesystem>
#include <string>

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

// Whether the name is a regular file now, for the readers that let a library open the file by
// its name (SQLite, the picture loader): called right before handing the name on.
FileRead CheckRegularFile(const std::filesystem::path& file);

}  // namespace quillet
