// The window's side of pause, resume and activation of one record: the engine's zt and zthf
// (check or carry out) behind the wait for a running scan and the scan timer's restart, with
// their message box, and the activate/stop toggle of the list's current record.
#pragma once

#include <string>

#include "commands/editor_commands.h"

namespace quillet::editor {

// zt: pause the current period of the record with this key. With carryOut false it only tells
// whether it can be paused (the menu item's enabling); with true it pauses and shows
// "<主题> 已经暂停!". True when the record can be (or was) paused.
bool PauseRecordPeriod(EditorEnvironment& env, const std::string& key, bool carryOut);
// zthf: the reverse, with the message "<主题> 已经恢复!".
bool ResumeRecordPeriod(EditorEnvironment& env, const std::string& key, bool carryOut);
// "激活/停止" on the current record: empty <-> "√", "||" -> "√", "▉" stays. Does not wait.
// True when the record changed.
bool ToggleCurrentActive(ScheduleTable& table);

}  // namespace quillet::editor
