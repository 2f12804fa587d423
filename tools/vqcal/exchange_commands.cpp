// vqcal export and vqcal import: the schedule of a table file to an iCalendar file and back.
// export only reads (a copy of) the table file; import adds the new records and writes the
// table file once, atomically, with user_bak.cds beside a user.cds as the editor's add does.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/regular_file.h"
#include "data/table_files.h"
#include "exchange/ical_export.h"
#include "exchange/ical_import.h"
#include "exchange/import_apply.h"
#include "tools/vqcal/command.h"
#include "tools/vqcal/terminal_text.h"

namespace fs = std::filesystem;

namespace quillet::vqcal {
// engine_commands.cpp
bool LoadTableCopy(const std::string& file, ScheduleTable& table, CommandContext& ctx);

namespace {

int RunExport(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.empty() || args.size() > 2) return kExitUsage;
    ScheduleTable schedule;
    if (!LoadTableCopy(args[0], schedule, ctx)) return kExitFailure;
    const exchange::ExportResult result =
        exchange::ExportCalendar(schedule.records(), ctx.lunarList, ctx.clock.now());
    for (const exchange::NotExported& s : result.skipped)
        ctx.err << "vqcal: 未导出 " << TerminalText(s.subject) << "（" << TerminalText(s.key)
                << "）：" << s.reason << "\n";
    if (args.size() == 1) {
        ctx.out << result.text;
    } else {
        const FileResult written = WriteFileAtomically(args[1], result.text);
        if (!written) {
            ctx.err << "vqcal: " << TerminalText(written.message) << "\n";
            return kExitFailure;
        }
        ctx.err << "vqcal: 已导出 " << result.exported << " 条日程到 " << TerminalText(args[1])
                << "\n";
    }
    return result.skipped.empty() ? kExitOk : kExitFailure;
}

int RunImport(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.size() != 2) return kExitUsage;
    std::error_code ec;
    if (const auto size = fs::file_size(args[1], ec); !ec && size > exchange::kMaxImportBytes) {
        ctx.err << "vqcal: " << TerminalText(args[1]) << "：文件太大（" << (size >> 20)
                << " MB），日历文件最多 " << (exchange::kMaxImportBytes >> 20)
                << " MB；日程文件没有改动\n";
        return kExitFailure;
    }
    std::string text;
    if (const FileRead read = ReadRegularFile(args[1], text); !read) {
        ctx.err << "vqcal: 读不到日历文件 " << TerminalText(args[1]) << "（" << read.reason()
                << "）\n";
        return kExitFailure;
    }
    std::vector<ScheduleRecord> records;
    if (const FileResult loaded = LoadTableFile(args[0], records); !loaded) {
        ctx.err << "vqcal: " << TerminalText(loaded.message) << "\n";
        return kExitFailure;
    }
    const exchange::ImportPlan plan = exchange::PlanImport(text, records, ctx.lunarList, ctx.clock);
    if (!plan.ok()) {
        ctx.err << "vqcal: " << TerminalText(args[1]) << "：" << plan.error
                << "；日程文件没有改动\n";
        return kExitFailure;
    }
    ScheduleTable table;
    table.assign(std::move(records));
    const fs::path file = args[0];
    // The table file first: it is what the program opens. The backup follows; when it cannot
    // be written the records are imported all the same, and that is said.
    std::string backupError;
    const auto error = exchange::ApplyImport(
        table, plan.records, [&](const ScheduleTable& t) -> std::optional<std::string> {
            const FileResult r = WriteTableFile(file, t);
            if (!r) return r.message;
            if (file.filename() == kUserFileName) {
                const FileResult backup = WriteTableFile(file.parent_path() / kBackupFileName, t);
                if (!backup) backupError = backup.message;
            }
            return std::nullopt;
        });
    if (error) {
        ctx.err << "vqcal: " << TerminalText(*error) << "；日程文件没有改动\n";
        return kExitFailure;
    }
    // Each line of the account names a text of the file: escaped like every outside text.
    std::string account = exchange::DescribeImport(plan);
    size_t at = 0;
    while (at <= account.size()) {
        const size_t nl = account.find('\n', at);
        const std::string line = account.substr(at, nl == std::string::npos ? nl : nl - at);
        ctx.out << TerminalText(line) << "\n";
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    if (!backupError.empty()) {
        ctx.err << "vqcal: 备份文件未能写入：" << TerminalText(backupError) << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

std::vector<Command> ExchangeCommands() {
    return {
        {kExportName, kExportSynopsis, kExportDescription, RunExport},
        {kImportName, kImportSynopsis, kImportDescription, RunImport},
    };
}

}  // namespace quillet::vqcal
