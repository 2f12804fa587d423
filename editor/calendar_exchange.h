// "导出日历…" and "导入日历…" of the schedule list's menu: the schedule to an iCalendar file and
// the events of one into new records, with the file dialogs and the account of what was done
// shown through the Dialogs. Plain C++ over the editor's environment.
#pragma once

#include <string>

#include "commands/editor_commands.h"

namespace quillet::editor {

inline constexpr const char* kExportCalendarCommand = "导出日历…";
inline constexpr const char* kImportCalendarCommand = "导入日历…";
inline constexpr const char* kExportCalendarTitle = "导出日历";
inline constexpr const char* kImportCalendarTitle = "导入日历";

// Asks for the file to write (proposing quillet.ics in startFolder), writes every stored record
// and says how many, naming those left out and why. False when cancelled or not written.
bool ExportCalendarFile(EditorEnvironment& env, const std::string& startFolder);

// Asks for the file to read, adds its events as new records and writes the table once to
// user.cds (env.saveSchedule) and to the backup (env.saveBackup), as an add does; says how many
// were added, which were left out and why. A file that cannot be used, or a failed write of
// user.cds (of the backup, when there is no saveSchedule), is said and changes nothing. False
// then, or when cancelled or nothing was new.
bool ImportCalendarFile(EditorEnvironment& env, const std::string& startFolder);

}  // namespace quillet::editor
