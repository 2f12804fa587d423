// UserFileMark: what user.cds held when a save last put the whole table into it (the table's
// change stamp then, and the file as it stood: device, inode, size, modification time). While
// both still hold, user.cds is the table, and the backup can be a copy of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quillet::shell {

struct FileState {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

// The file's state, or nothing when it cannot be read (no such file, no access).
std::optional<FileState> StateOf(const std::filesystem::path& file);

struct UserFileMark {
    uint64_t change = 0;  // ScheduleTable::lastChange() when the save took the table
    FileState file;
};

}  // namespace quillet::shell
