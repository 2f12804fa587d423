// The list commands that change or open records by key: the schedule list's deletes, the
// deletes of the selected rows of the day agenda and the month page, opening a view's record in
// the editor, and quick add (appendh, appendh2). Plain functions over the ScheduleTable and key
// lists, so the views and tests call them without widgets.
#pragma once

#include <string>
#include <vector>

#include "commands/editor_commands.h"
#include "core/date_value.h"

namespace quillet::editor {

// "删除此行(del键)" and the Delete key: the current record, without a question. False on an
// empty table.
bool DeleteCurrentRecord(ScheduleTable& table);
// "删除当前行": the same after the question "是否真的删除: \"<主题>\" ?".
bool DeleteCurrentRecordAsked(ScheduleTable& table, Dialogs& dialogs);

// Expired records: ended more than days ago (now - days is later than 结束日期) and not yearly
// "√", monthly "√", every-N-days or weekly. Returns how many were deleted.
int DeleteExpiredRecords(ScheduleTable& table, DateValue now, int days);
// "删 除 -->": the same after the question "是否真的删除过期的日程?".
int DeleteExpiredRecordsAsked(ScheduleTable& table, Dialogs& dialogs, DateValue now, int days);

// The deletes of a view's selected rows: row i of the view is the record whose key is keys[i].
// selectedRows ascending. A key no record holds any more is skipped. Return how many were deleted.
// Day agenda ("删除 (del键)"): waits for the scan, restarts the scan timer; the caller rebuilds.
int DeleteDayAgendaRows(EditorEnvironment& env, const std::vector<std::string>& keys,
                        const std::vector<size_t>& selectedRows);
// Month page ("删除 (del键 )"): the same, then the backup write; the caller rebuilds.
int DeleteMonthPageRows(EditorEnvironment& env, const std::vector<std::string>& keys,
                        const std::vector<size_t>& selectedRows);

// Open for change: the month page's "修改这个 日程" (every selected row in turn, the last one
// found stays in the editor) and the day agenda's double-click (one row). False when no key was
// found.
bool OpenMonthPageRows(EditorEnvironment& env, EditorCommands& editor,
                       const std::vector<std::string>& keys,
                       const std::vector<size_t>& selectedRows);
bool OpenDayAgendaRow(EditorEnvironment& env, EditorCommands& editor,
                      const std::vector<std::string>& keys, std::optional<size_t> selectedRow);

// Quick add. appendh: the day of the month page's right-clicked day button (MonthMenuCell's
// characters 3-4) in the MonthPageDate's month, time 12:00:00. appendh2: the MonthPageDate
// itself, time left at now.
DateValue QuickAddDay(DateValue monthPageDate, const std::string& monthMenuCell, DateValue now);
void appendh(EditorCommands& editor, DateValue monthPageDate, const std::string& monthMenuCell,
             int daysBefore, DateValue now);
void appendh2(EditorCommands& editor, DateValue monthPageDate, int daysBefore);

// The four quick-add commands of the month page's day menu.
enum class QuickAdd { Day, DayEarly, LunarYearly, LunarYearlyEarly };
void RunQuickAdd(EditorCommands& editor, QuickAdd which, DateValue monthPageDate,
                 const std::string& monthMenuCell, DateValue now);

}  // namespace quillet::editor
