// vqcal agenda and vqcal due: the engine run on a schedule table file without changing its
// records. The file is read through SQLite, as the program reads it (a save that was cut short
// is played back first, as any reader of the file does).
#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "data/table_files.h"
#include "engine/compiled_record.h"
#include "engine/occurrence_exceptions.h"
#include "engine/occurrence_query.h"
#include "engine/reminder_scan.h"
#include "engine/view_protocol.h"
#include "tools/vqcal/arguments.h"
#include "tools/vqcal/command.h"
#include "tools/vqcal/line_writer.h"
#include "tools/vqcal/terminal_text.h"

namespace quillet::vqcal {
namespace {

// Reads the records of a table file through SQLite; false (with the message written, one
// line naming the file and why) when the file cannot be read.
bool LoadCopy(const std::string& file, ScheduleTable& table, CommandContext& ctx) {
    std::vector<ScheduleRecord> records;
    if (const FileResult loaded = LoadTableFile(file, records); !loaded) {
        ctx.err << "vqcal: " << TerminalText(loaded.message) << "\n";
        return false;
    }
    table.assign(std::move(records));
    return true;
}

// "YYYY-MM-DD hh:mm:ss", exactly.
std::optional<DateValue> ParseMoment(std::string_view text) {
    if (text.size() != 19 || text[10] != ' ') return std::nullopt;
    const auto day = ParseIsoDate(text.substr(0, 10));
    const std::string_view time = text.substr(11);
    if (!day || time[2] != ':' || time[5] != ':') return std::nullopt;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (time[i] < '0' || time[i] > '9') return std::nullopt;
    const auto t = BaseStrToTime(time);
    if (!t) return std::nullopt;
    return *day + *t;
}

// The table of a run. It lives until the process ends, which gives its memory back at once:
// taking a table of 100,000 records apart one string at a time costs about as much as reading
// it. (Held through a static pointer, so it is not a leak to the leak checker either.)
ScheduleTable& RunTable() {
    static ScheduleTable* table = new ScheduleTable;
    return *table;
}

constexpr std::string_view kTagBracket = "【";
static_assert(kTagFairlyUrgent.starts_with(kTagBracket) && kTagUrgent.starts_with(kTagBracket));

// What a record's lines say after their day: the key and the display subject (a prefix of
// stars, then the subject), then the time. Every text from the table is escaped, so that it
// keeps to its column.
void SayHead(const ScheduleRecord& r, std::string& out) {
    AppendTerminalText(out, r.text(Field::Key));
    out += '\t';
    // Both tags open with the same bracket, which most contents lack.
    const std::string& content = r.text(Field::Content);
    if (const size_t tag = content.find(kTagBracket); tag != std::string::npos) {
        if (content.find(kTagFairlyUrgent, tag) != std::string::npos) out += "★";
        if (content.find(kTagUrgent, tag) != std::string::npos) out += "★★";
    }
    AppendTerminalText(out, r.text(Field::Subject));
}

void SayTime(const ScheduleRecord& r, std::string& out) {
    if (const auto time = r.date(Field::Time)) {
        AppendClockTime(out, *time);
    } else if (r.timeUnreadable()) {
        AppendTerminalText(out, r.text(Field::Time));
        out += kUnreadableTimeMark;
    }
}

int RunAgenda(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.size() < 2 || args.size() > 3) return kExitUsage;
    const auto from = ParseIsoDate(args[1]);
    const auto to = args.size() == 3 ? ParseIsoDate(args[2]) : from;
    if (!from || !to) {
        ctx.err << "vqcal: 日期要写成 YYYY-MM-DD\n";
        return kExitUsage;
    }
    if (*to < *from) {
        ctx.err << "vqcal: 结束日期早于开始日期\n";
        return kExitUsage;
    }
    ScheduleTable& schedule = RunTable();
    if (!LoadCopy(args[0], schedule, ctx)) return kExitFailure;
    CompiledSchedule& compiled = SharedCompiledSchedule();
    LineWriter out(ctx.out);
    std::string head, time;
    ScheduleRecord scratch;
    QueryOccurrences(schedule, compiled, *from, static_cast<int>(*to - *from) + 1, ctx.lunarList,
                     ctx.clock.now(), ViewFilters{},
                     [&](DateValue day, const std::vector<Occurrence>& hits) {
                         for (const Occurrence& hit : hits) {
                             const ScheduleRecord& r =
                                 AsOccurrence(schedule.record(hit.record), hit.change, scratch);
                             head.clear();
                             time.clear();
                             SayHead(r, head);
                             SayTime(r, time);
                             out.date(day, "-").tab().text(head).tab();
                             out.date(hit.start, DateSep()).tab().date(hit.end, DateSep()).tab();
                             out.text(time);
                             out.endLine();
                         }
                     });
    return kExitOk;
}

int RunDue(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.size() < 2) return kExitUsage;
    std::vector<DateValue> moments;
    for (size_t i = 1; i < args.size(); ++i) {
        const auto m = ParseMoment(args[i]);
        if (!m) {
            ctx.err << "vqcal: 时刻要写成 \"YYYY-MM-DD hh:mm:ss\"：" << TerminalText(args[i])
                    << "\n";
            return kExitUsage;
        }
        moments.push_back(*m);
    }
    ScheduleTable& schedule = RunTable();
    if (!LoadCopy(args[0], schedule, ctx)) return kExitFailure;

    FakeClock clock;
    LineWriter out(ctx.out);
    const size_t count = schedule.recordCount();
    std::vector<uint64_t> stamps(count);
    // 激活 of every record before the tick, one after another in one text.
    std::string activeTexts;
    std::vector<uint32_t> activeAt(count + 1);
    for (size_t i = 0; i < moments.size(); ++i) {
        clock.set(moments[i]);
        const std::string& moment = args[i + 1];
        // A record the tick did not write keeps its change stamp: only the written ones are
        // compared.
        activeTexts.clear();
        for (size_t r = 0; r < count; ++r) {
            stamps[r] = schedule.changeStamp(r);
            activeAt[r] = static_cast<uint32_t>(activeTexts.size());
            activeTexts += schedule.record(r).text(Field::Active);
        }
        activeAt[count] = static_cast<uint32_t>(activeTexts.size());
        auto before = [&](size_t r) {
            return std::string_view(activeTexts).substr(activeAt[r], activeAt[r + 1] - activeAt[r]);
        };
        // A tick as the program runs it, without writing the table anywhere.
        PendingAlerts pending;
        Scan(schedule, clock, ctx.lunarList, false, pending, nullptr);
        for (const PendingAlert& row : pending.rows) {
            out.text(moment).tab().escaped(row.key).tab().escaped(row.subject);
            out.endLine();
        }
        for (size_t r = 0; r < count; ++r) {
            if (schedule.changeStamp(r) == stamps[r]) continue;
            const ScheduleRecord& rec = schedule.record(r);
            if (rec.text(Field::Active) == before(r)) continue;
            out.text(moment).tab().escaped(rec.text(Field::Key)).tab().text("激活").tab();
            out.escaped(before(r)).tab().escaped(rec.text(Field::Active));
            out.endLine();
        }
    }
    return kExitOk;
}

}  // namespace

bool LoadTableCopy(const std::string& file, ScheduleTable& table, CommandContext& ctx) {
    return LoadCopy(file, table, ctx);
}

std::vector<Command> EngineCommands() {
    return {
        {"agenda", "agenda FILE FROM [TO]",
         "日程文件 FILE（只读取它的副本）中 FROM 到 TO（YYYY-MM-DD，默认只一天）\n"
         "每天落在当天的日程，一行一条，以制表符分隔：\n"
         "日期、标记、显示主题、开始日期、结束日期、时间（都是滚动到当天后的）；\n"
         "文字中的控制字符显示为 \\t、\\n、\\r、\\x1b 这样的转义，反斜杠显示为 \\\\",
         RunAgenda},
        {"due", "due FILE \"YYYY-MM-DD hh:mm:ss\" [...]",
         "在同一份内存中的日程上依次按每个时刻扫描一次（先滚动周期，再查到期），\n"
         "打印到期排队的日程（时刻、标记、主题）和激活状态改变的日程\n"
         "（时刻、标记、\"激活\"、原状态、新状态）；文件本身不会被改写",
         RunDue},
    };
}

}  // namespace quillet::vqcal
