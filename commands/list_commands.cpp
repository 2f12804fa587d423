#include "commands/list_commands.h"

#include "commands/messages.h"
#include "core/helpers.h"
#include "data/schedule_table.h"

namespace quillet::editor {

namespace {

void WaitAndPushScan(EditorEnvironment& env) {
    env.waitForScan();
    if (env.restartScanTimer) env.restartScanTimer();
}

int DeleteKeys(ScheduleTable& table, const std::vector<std::string>& keys,
               const std::vector<size_t>& selectedRows) {
    int deleted = 0;
    for (size_t row : selectedRows) {
        if (row >= keys.size()) continue;
        if (table.locate(keys[row])) {
            table.deleteRecord();
            ++deleted;
        }
    }
    return deleted;
}

}  // namespace

bool DeleteCurrentRecord(ScheduleTable& table) {
    if (table.isEmpty()) return false;
    table.deleteRecord();
    return true;
}

bool DeleteCurrentRecordAsked(ScheduleTable& table, Dialogs& dialogs) {
    if (table.isEmpty()) return false;
    if (!Ask(dialogs, "是否真的删除: \"" + table.text(Field::Subject) + "\" ?")) return false;
    table.deleteRecord();
    return true;
}

int DeleteExpiredRecords(ScheduleTable& table, DateValue now, int days) {
    const ControlsSuspended suspended(table);
    table.first();
    int deleted = 0;
    const size_t count = table.recordCount();
    for (size_t i = 0; i < count && !table.isEmpty(); ++i) {
        const DateValue end = ParseDateLoose(table.asText(Field::EndDate), now);
        const bool expired = now - days > end && table.text(Field::Yearly) != kMark &&
                             table.text(Field::Monthly) != kMark &&
                             table.text(Field::Daily).empty() && table.text(Field::Weekly).empty();
        if (expired) {
            table.deleteRecord();
            ++deleted;
        } else {
            table.next();
        }
    }
    return deleted;
}

int DeleteExpiredRecordsAsked(ScheduleTable& table, Dialogs& dialogs, DateValue now, int days) {
    if (!Ask(dialogs, "是否真的删除过期的日程?")) return 0;
    return DeleteExpiredRecords(table, now, days);
}

int DeleteDayAgendaRows(EditorEnvironment& env, const std::vector<std::string>& keys,
                        const std::vector<size_t>& selectedRows) {
    WaitAndPushScan(env);
    if (keys.empty() || selectedRows.empty()) return 0;
    const int deleted = DeleteKeys(env.table, keys, selectedRows);
    if (deleted > 0) env.storeChange();
    return deleted;
}

int DeleteMonthPageRows(EditorEnvironment& env, const std::vector<std::string>& keys,
                        const std::vector<size_t>& selectedRows) {
    if (selectedRows.empty()) return 0;
    WaitAndPushScan(env);
    const int deleted = DeleteKeys(env.table, keys, selectedRows);
    if (deleted > 0) env.storeChange();
    if (env.saveBackup) {
        const std::string error = env.saveBackup();
        if (!error.empty()) Inform(env.dialogs(), error);
    }
    return deleted;
}

bool OpenMonthPageRows(EditorEnvironment& env, EditorCommands& editor,
                       const std::vector<std::string>& keys,
                       const std::vector<size_t>& selectedRows) {
    WaitAndPushScan(env);
    bool found = false;
    for (size_t row : selectedRows) {
        if (row < keys.size() && env.table.locate(keys[row])) {
            editor.load();
            found = true;
        }
    }
    return found;
}

bool OpenDayAgendaRow(EditorEnvironment& env, EditorCommands& editor,
                      const std::vector<std::string>& keys, std::optional<size_t> selectedRow) {
    WaitAndPushScan(env);
    if (!selectedRow || *selectedRow >= keys.size()) return false;
    if (!env.table.locate(keys[*selectedRow])) return false;
    editor.load();
    return true;
}

DateValue QuickAddDay(DateValue monthPageDate, const std::string& monthMenuCell, DateValue now) {
    const CivilDate d = DecodeDate(monthPageDate);
    const std::string text = ZeroPadLeft(std::to_string(d.year), 4) + DateSep() +
                             ZeroPadLeft(std::to_string(d.month), 2) + DateSep() +
                             monthMenuCell.substr(std::min<size_t>(2, monthMenuCell.size()), 2);
    return ParseDateLoose(text, now);
}

void appendh(EditorCommands& editor, DateValue monthPageDate, const std::string& monthMenuCell,
             int daysBefore, DateValue now) {
    editor.prepareForDay(QuickAddDay(monthPageDate, monthMenuCell, now), daysBefore, true);
}

void appendh2(EditorCommands& editor, DateValue monthPageDate, int daysBefore) {
    editor.prepareForDay(DateOf(monthPageDate), daysBefore, false);
}

void RunQuickAdd(EditorCommands& editor, QuickAdd which, DateValue monthPageDate,
                 const std::string& monthMenuCell, DateValue now) {
    const bool early = which == QuickAdd::DayEarly || which == QuickAdd::LunarYearlyEarly;
    const bool lunar = which == QuickAdd::LunarYearly || which == QuickAdd::LunarYearlyEarly;
    appendh(editor, monthPageDate, monthMenuCell, early ? 3 : 0, now);
    editor.setLunarBox(lunar);
}

}  // namespace quillet::editor
