#include "editor/calendar_exchange.h"

#include <filesystem>

#include "core/regular_file.h"
#include "data/atomic_file.h"
#include "data/schedule_table.h"
#include "exchange/ical_export.h"
#include "exchange/ical_import.h"
#include "exchange/import_apply.h"

namespace quillet::editor {
namespace {

const std::vector<std::string> kFilters = {"*.ics"};
// A phone's vCalendar 1.0 files are .vcs.
const std::vector<std::string> kImportFilters = {"*.ics;*.vcs", "*.ics", "*.vcs"};
// A message box lists this many of the events or records left out, then counts the rest.
constexpr size_t kListedInBox = 20;

}  // namespace

bool ExportCalendarFile(EditorEnvironment& env, const std::string& startFolder) {
    const auto file = env.dialogs().saveFile(kFilters, startFolder, "quillet.ics");
    if (!file) return false;
    const exchange::ExportResult r =
        exchange::ExportCalendar(env.table.records(), env.lunar, env.clock().now());
    if (const FileResult w = WriteFileAtomically(*file, r.text); !w) {
        env.dialogs().information("导出日历失败：" + w.message, kExportCalendarTitle);
        return false;
    }
    std::string text = "已导出 " + std::to_string(r.exported) + " 条日程到 " + *file;
    for (size_t i = 0; i < r.skipped.size(); ++i) {
        if (i == kListedInBox) {
            text += "\n……另有 " + std::to_string(r.skipped.size() - i) + " 条未导出";
            break;
        }
        text += "\n未导出：" + r.skipped[i].subject + "：" + r.skipped[i].reason;
    }
    env.dialogs().information(text, kExportCalendarTitle);
    return true;
}

bool ImportCalendarFile(EditorEnvironment& env, const std::string& startFolder) {
    const auto file = env.dialogs().openFile(kImportFilters, startFolder);
    if (!file) return false;
    auto refuse = [&](const std::string& why) {
        env.dialogs().information(*file + "：" + why + "；日程没有改动", kImportCalendarTitle);
        return false;
    };
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(*file, ec);
        !ec && size > exchange::kMaxImportBytes)
        return refuse("文件太大（" + std::to_string(size >> 20) + " MB），日历文件最多 " +
                      std::to_string(exchange::kMaxImportBytes >> 20) + " MB");
    std::string text;
    if (const FileRead read = ReadRegularFile(*file, text); !read)
        return refuse("读不到这个文件（" + read.reason() + "）");
    const exchange::ImportPlan plan =
        exchange::PlanImport(text, env.table.records(), env.lunar, env.clock());
    if (!plan.ok()) return refuse(plan.error);

    // As an add: not in the middle of a scan tick, and the next tick five seconds on.
    env.waitForScan();
    if (!plan.records.empty() && env.restartScanTimer) env.restartScanTimer();
    // user.cds first, as every change: what the next start opens decides whether the import
    // happened. The backup follows; its failure is said, but the records are in the schedule.
    std::string backupError;
    const auto error = exchange::ApplyImport(
        env.table, plan.records, [&](const ScheduleTable&) -> std::optional<std::string> {
            if (env.saveSchedule) {
                if (std::string e = env.saveSchedule(); !e.empty()) return e;
                if (env.saveBackup) backupError = env.saveBackup();
                return std::nullopt;
            }
            if (std::string e = env.saveBackup ? env.saveBackup() : ""; !e.empty()) return e;
            return std::nullopt;
        });
    if (error) return refuse("无法保存：" + *error);
    if (!plan.records.empty() && env.refreshViews) env.refreshViews(env.clock().now());
    std::string account = exchange::DescribeImport(plan, kListedInBox);
    if (!backupError.empty()) account += "\n备份文件未能写入：" + backupError;
    env.dialogs().information(account, kImportCalendarTitle);
    return !plan.records.empty();
}

}  // namespace quillet::editor
