// The day notes of the desk calendar: one GB18030 text file per day in the folder 记事 of the
// program folder, named YYYY-MM-DD.t whatever the date separator is. The notes are the user's
// own writing and the only data outside the schedule table, so a save replaces a file whole
// (complete new file, flushed, renamed), a note that is empty after trimming has no file, and a
// file that cannot be decoded is read as well as it can be and flagged, so that nothing writes
// it back unless the user edits it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/date_value.h"
#include "data/atomic_file.h"

namespace quillet {

inline constexpr std::string_view kNotesFolderName = "记事";

// "2010-04-05.t".
std::string DayNoteFileName(DateValue day);
std::filesystem::path DayNoteFile(const std::filesystem::path& notesFolder, DateValue day);

// Whether a note's text counts as empty: nothing left after trimming blanks and control
// characters at both ends.
bool IsEmptyNote(std::string_view text);

struct DayNoteRead {
    enum class Status {
        None,         // the day has no note file
        Ok,           // text holds the note
        Undecodable,  // text holds what could be decoded; the bytes are not valid GB18030
        Failed,       // the file is there but cannot be read (or is not a regular file)
    };
    Status status = Status::None;
    std::string text;   // UTF-8, lines joined by "\n"
    std::string error;  // Failed: why, naming the file
};
DayNoteRead ReadDayNote(const std::filesystem::path& notesFolder, DateValue day);

// Writes the note of a day: its lines, each followed by CR LF, as GB18030 bytes, through a
// complete new file that replaces the old one; an empty note deletes the day's file. The
// folder is created when it is missing. On failure the message names what could not be done
// and the file on disk is as it was.
FileResult WriteDayNote(const std::filesystem::path& notesFolder, DateValue day,
                        std::string_view text);

}  // namespace quillet
