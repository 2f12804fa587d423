#include "commands/pause_commands.h"

#include "commands/messages.h"
#include "data/schedule_table.h"
#include "engine/pause.h"

namespace quillet::editor {

namespace {

bool Run(EditorEnvironment& env, const std::string& key, bool carryOut,
         PauseResult (*command)(ScheduleTable&, std::string_view, PauseMode, DateValue)) {
    env.waitForScan();
    if (env.restartScanTimer) env.restartScanTimer();
    const PauseResult r = command(
        env.table, key, carryOut ? PauseMode::kCarryOut : PauseMode::kCheck, env.clock().now());
    // Stored before it is announced.
    if (carryOut && r.possible && !env.storeChange()) return r.possible;
    if (carryOut && !r.message.empty()) Inform(env.dialogs(), r.message);
    return r.possible;
}

}  // namespace

bool PauseRecordPeriod(EditorEnvironment& env, const std::string& key, bool carryOut) {
    return Run(env, key, carryOut, &zt);
}

bool ResumeRecordPeriod(EditorEnvironment& env, const std::string& key, bool carryOut) {
    return Run(env, key, carryOut, &zthf);
}

bool ToggleCurrentActive(ScheduleTable& table) {
    return ToggleActive(table);
}

}  // namespace quillet::editor
