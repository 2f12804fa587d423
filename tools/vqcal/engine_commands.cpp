// vqcal agenda and vqcal due: the engine run on a schedule table file without changing it. The
// file's bytes are taken once, where the system keeps them, and the table read from there, so
// the file itself (and any journal beside it) is only ever read.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/helpers.h"
#include "core/large_buffer.h"
#include "core/regular_file.h"
#include "data/table_files.h"
#include "engine/compiled_record.h"
#include "engine/occurrence_query.h"
#include "engine/reminder_scan.h"
#include "engine/view_protocol.h"
#include "tools/vqcal/arguments.h"
#include "tools/vqcal/command.h"
#include "tools/vqcal/line_writer.h"
#include "tools/vqcal/terminal_text.h"

namespace fs = std::filesystem;

namespace quillet::vqcal {
namespace {

// The message of a table file that is not one (it may quote the file's own names: a column,
// SQLite's text).
void SayUnreadable(const std::string& file, const FileResult& loaded, CommandContext& ctx) {
    ctx.err << "vqcal: 日程文件 " << TerminalText(file) << " 无法读取："
            << TerminalText(loaded.message) << "\n";
}

// The bytes of a table file as a copy of their own; false (with the message written) when it
// cannot be read. Read once, as a regular file only: a FIFO given as FILE would otherwise block
// for ever. The room for the bytes is made first (the read keeps it when the file is no larger
// than it was here).
bool ReadCopy(const std::string& file, std::string& bytes, CommandContext& ctx) {
    std::error_code ec;
    if (const auto size = fs::file_size(file, ec); !ec && fs::is_regular_file(file, ec))
        ReserveLarge(bytes, static_cast<size_t>(size));
    if (const FileRead r = ReadRegularFile(file, bytes); !r) {
        ctx.err << "vqcal: 读不到日程文件 " << TerminalText(file) << "（" << r.reason() << "）\n";
        return false;
    }
    return true;
}

// The message of a file that cannot be had at all.
bool SayMissing(const std::string& file, const FileRead& r, CommandContext& ctx) {
    if (r.status != FileReadStatus::Missing && r.status != FileReadStatus::NotRegular) return false;
    ctx.err << "vqcal: 读不到日程文件 " << TerminalText(file) << "（" << r.reason() << "）\n";
    return true;
}

constexpr const char* kCutMessage =
    "vqcal: 日程文件在读取时被另一个程序截短了，没有读完；请再运行一次\n";

// Reads the records of a table file; false (with the message written) when the file cannot be
// read. The bytes are taken once, as a snapshot: the file itself (and any journal beside it) is
// only ever read, and by us. The snapshot is the file's pages in memory, and when the file was
// written into while they were read, its bytes are read again as a copy of their own.
bool LoadCopy(const std::string& file, ScheduleTable& table, CommandContext& ctx) {
    std::vector<ScheduleRecord> records;
    FileResult loaded;
    bool read = false;
    {
        // The mapping lives until the process ends: taking it down costs time, and nothing
        // else needs the room.
        static MappedFile* mapped = new MappedFile;
        const FileRead map = MapRegularFile(file, *mapped);
        if (SayMissing(file, map, ctx)) return false;
        if (map) {
            // Another program that cuts the file short meanwhile ends the run with a message.
            const CutMappedFileGuard guard(kCutMessage, kExitUsage);
            loaded = LoadTableImage(mapped->bytes(), file, records);
            read = mapped->unchanged();
        }
    }
    if (!read) {
        std::string bytes;
        if (!ReadCopy(file, bytes, ctx)) return false;
        loaded = LoadTableImage(bytes, file, records);
    }
    if (!loaded) {
        SayUnreadable(file, loaded, ctx);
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

// The records of an agenda run, and their compiled forms. They live until the process ends
// (see RunTable).
ImageRecords& RunRecords() {
    static ImageRecords* records = new ImageRecords;
    return *records;
}
// Room for what the parts of the records' pass make (the compiled forms, and where the texts
// of the records' lines are), kept until the process ends (see RunTable).
template <class Item>
UnclearedRoom<Item>& PassRoom() {
    static UnclearedRoom<Item>* room = new UnclearedRoom<Item>;
    return *room;
}

// Where the texts of a record's lines after their day are: in the texts of a part, from at,
// the key and display subject (headSize bytes), then the time (tailSize bytes).
struct Said {
    uint32_t part;
    uint32_t at;
    uint32_t headSize;
    uint32_t tailSize;
};

// Puts the texts of the record's lines after their day at the end of texts.
Said Say(const ScheduleRecord& r, uint32_t part, std::string& texts) {
    const size_t at = texts.size();
    AppendTerminalText(texts, r.text(Field::Key));
    texts += '\t';
    // Both tags open with the same bracket, which most contents lack.
    const std::string& content = r.text(Field::Content);
    if (const size_t tag = content.find(kTagBracket); tag != std::string::npos) {
        if (content.find(kTagFairlyUrgent, tag) != std::string::npos) texts += "★";
        if (content.find(kTagUrgent, tag) != std::string::npos) texts += "★★";
    }
    AppendTerminalText(texts, r.text(Field::Subject));
    const size_t head = texts.size() - at;
    if (const auto time = r.date(Field::Time)) {
        AppendClockTime(texts, *time);
    } else if (r.timeUnreadable()) {
        AppendTerminalText(texts, r.text(Field::Time));
        texts += kUnreadableTimeMark;
    }
    return Said{part, static_cast<uint32_t>(at), static_cast<uint32_t>(head),
                static_cast<uint32_t>(texts.size() - at - head)};
}

const ScheduleRecord& NoRecord() {
    static const ScheduleRecord* none = new ScheduleRecord;
    return *none;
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
    const std::string& file = args[0];
    // The file's own pages where it can be mapped, read in one pass that compiles each record
    // and takes the texts its lines print, so that a large table is never held as records.
    // Bytes that another program changes meanwhile (seen after the pass and before each day)
    // are read again, as a copy of their own, for the days not yet written: each day is
    // written whole from one version of the file.
    static MappedFile* mapped = new MappedFile;
    const FileRead map = MapRegularFile(file, *mapped);
    if (SayMissing(file, map, ctx)) return kExitUsage;
    bool useCopy = !map;
    std::string copy;
    DateValue next = *from;  // the first day not written yet
    LineWriter out(ctx.out);
    for (;;) {
        // Another program that cuts the mapped file short meanwhile ends the run with a message.
        std::optional<CutMappedFileGuard> guard;
        if (useCopy) {
            if (!ReadCopy(file, copy, ctx)) return kExitUsage;
        } else {
            guard.emplace(kCutMessage, kExitUsage);
        }
        const std::string_view bytes = useCopy ? std::string_view(copy) : mapped->bytes();
        auto stillRead = [&] { return useCopy || mapped->unchanged(); };
        ImageRecords& records = RunRecords();
        FileResult opened = records.open(bytes, file);
        // What a record's lines say after their day, put together in the pass that compiles
        // it, beside its compiled form: the key and the display subject (a prefix of stars,
        // then the subject), and the time. Every text from the table is escaped, so that it
        // keeps to its column. Each part of the pass puts them in a text of its own.
        std::span<CompiledRecord> forms;
        std::span<Said> said;
        std::vector<std::string> texts(ImageRecords::kMostParts);
        if (opened) {
            opened = records.visit(
                [&](size_t count) {
                    PassRoom<CompiledRecord>().reset(count);
                    PassRoom<Said>().reset(count);
                    forms = PassRoom<CompiledRecord>().items();
                    said = PassRoom<Said>().items();
                    for (std::string& t : texts) {
                        t.clear();
                        t.reserve(count / texts.size() * 64);
                    }
                },
                [&](size_t part, size_t i, const ScheduleRecord& r) {
                    new (&forms[i]) CompiledRecord(CompileRecord(r));
                    said[i] = Say(r, static_cast<uint32_t>(part), texts[part]);
                });
        }
        if (!stillRead()) {
            useCopy = true;
            continue;
        }
        if (!opened) {
            SayUnreadable(file, opened, ctx);
            return kExitUsage;
        }
        // A row that no longer reads, or a mapped file changed: the rest from a copy.
        std::atomic<bool> lost{false};
        bool again = false;
        const RecordAt recordAt = [&](size_t i) -> const ScheduleRecord& {
            if (const ScheduleRecord* r = records.record(i)) return *r;
            lost = true;
            return NoRecord();
        };
        const int days = static_cast<int>(*to - next) + 1;
        QueryCompiledOccurrences(
            forms, recordAt, next, days, ctx.lunarList, ctx.clock.now(), ViewFilters{},
            [&](DateValue day, const std::vector<Occurrence>& hits) {
                if (again) return;
                if (lost || !stillRead()) {
                    again = true;
                    return;
                }
                for (const Occurrence& hit : hits) {
                    const Said& s = said[hit.record];
                    const std::string_view t = texts[s.part];
                    out.date(day, "-").tab().text(t.substr(s.at, s.headSize)).tab();
                    out.date(hit.start, DateSep()).tab().date(hit.end, DateSep()).tab();
                    out.text(t.substr(s.at + s.headSize, s.tailSize));
                    out.endLine();
                }
                next = day + 1;
            });
        if (!again && !lost) return kExitOk;
        if (useCopy) {
            // A copy's rows do not change: one that no longer reads is a fault of the reader.
            SayUnreadable(file, FileResult::Fail("记录读取失败"), ctx);
            return kExitUsage;
        }
        useCopy = true;
    }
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
    if (!LoadCopy(args[0], schedule, ctx)) return kExitUsage;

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
