// Whole-file replacement that survives a crash or power cut at any moment: the new contents go
// to a temporary file beside the target, are flushed to disk, and take the target's name in
// one rename, after which the folder entry is flushed too. Readers see the old file or the new
// one, never a mixture. POSIX calls only; a Windows port replaces this one file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quillet {

struct FileResult {
    bool ok = true;
    std::string message;  // what went wrong, naming the file; empty when ok
    explicit operator bool() const { return ok; }
    static FileResult Fail(std::string message) { return {false, std::move(message)}; }
};

// The temporary name used beside target while it is replaced.
std::filesystem::path TempPathFor(const std::filesystem::path& target);

// Runs fill(temp) to create the new contents at the temporary path, then flushes it and moves
// it over target. On any failure the temporary file is removed, target is left as it was and
// the message says what failed.
FileResult ReplaceFileAtomically(
    const std::filesystem::path& target,
    const std::function<FileResult(const std::filesystem::path&)>& fill);

// The same for a block of bytes.
FileResult WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// A copy of source under the name target, made the same way (target must not exist, or is
// replaced whole).
FileResult CopyFileAtomically(const std::filesystem::path& source,
                              const std::filesystem::path& target);

// Reads a whole regular file; false with a message when it cannot be read or is not a regular
// file (a FIFO or a device is never opened for reading).
FileResult ReadWholeFile(const std::filesystem::path& file, std::string& bytes);

// The system's text for the error of a file call, for messages: what happened in Chinese, the
// system's own text in brackets after it.
std::string SystemErrorText(int error);

// When a file was last written, as local "YYYY-MM-DD hh:mm:ss" (empty when there is no such
// file), and whether one file was written later than another (false when either is missing).
std::string ModifiedTimeText(const std::filesystem::path& file);
bool ModifiedLater(const std::filesystem::path& file, const std::filesystem::path& than);

}  // namespace quillet
