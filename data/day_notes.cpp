#include "data/day_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/gb18030.h"
#include "core/regular_file.h"
#include "core/text.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

std::string Two(unsigned value) {
    return std::string{static_cast<char>('0' + value / 10 % 10),
                       static_cast<char>('0' + value % 10)};
}

// The removal of a file is made durable like a rename: the folder entry is flushed.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string DayNoteFileName(DateValue day) {
    const CivilDate d = DecodeDate(day);
    std::string year = std::to_string(d.year);
    while (year.size() < 4) year.insert(year.begin(), '0');
    return year + "-" + Two(d.month) + "-" + Two(d.day) + ".t";
}

fs::path DayNoteFile(const fs::path& notesFolder, DateValue day) {
    return notesFolder / DayNoteFileName(day);
}

bool IsEmptyNote(std::string_view text) {
    return Trim(text).empty();
}

DayNoteRead ReadDayNote(const fs::path& notesFolder, DateValue day) {
    DayNoteRead note;
    const fs::path file = DayNoteFile(notesFolder, day);
    std::string bytes;
    const FileRead read = ReadRegularFile(file, bytes);
    if (read.status == FileReadStatus::Missing) return note;
    if (!read) {
        note.status = DayNoteRead::Status::Failed;
        note.error = "无法读取记事 " + file.string() + "：" + read.reason();
        return note;
    }
    std::string text;
    if (auto decoded = DecodeGb18030(bytes)) {
        text = std::move(*decoded);
        note.status = DayNoteRead::Status::Ok;
    } else {
        text = DecodeGb18030Lossy(bytes);
        note.status = DayNoteRead::Status::Undecodable;
    }
    const std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) note.text += '\n';
        note.text += lines[i];
    }
    return note;
}

FileResult WriteDayNote(const fs::path& notesFolder, DateValue day, std::string_view text) {
    const fs::path file = DayNoteFile(notesFolder, day);
    if (IsEmptyNote(text)) {
        std::error_code ec;
        const bool removed = fs::remove(file, ec);
        if (ec)
            return FileResult::Fail("无法删除记事 " + file.string() + "：" +
                                    SystemErrorText(ec.value()));
        if (removed) SyncFolder(notesFolder);
        return {};
    }
    std::error_code ec;
    if (!fs::is_directory(notesFolder, ec)) {
        fs::create_directories(notesFolder, ec);
        if (ec)
            return FileResult::Fail("无法创建记事文件夹 " + notesFolder.string() + "：" +
                                    SystemErrorText(ec.value()));
    }
    std::string content;
    for (const std::string& line : SplitLines(text)) content += line + "\r\n";
    return WriteFileAtomically(file, EncodeGb18030(content));
}

}  // namespace quillet
