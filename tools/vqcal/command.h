// The commands of vqcal: each has a name, a usage line and a function that gets the arguments
// after its name. main.cpp finds the command by name; command_registry.cpp lists them all.
#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/holidays.h"
#include "calendar/lunar_year_list.h"
#include "core/clock.h"

namespace quillet::vqcal {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
// Wrong arguments: main prints the usage message.
inline constexpr int kExitUsage = 2;

// What every command may use. The lunar year list is already loaded (from --rl, from the
// program folder's vqdown/RL.txt, or the built-in one).
// The holiday arrangements are those in force (HolidaysInForce: the shipped years with the
// program folder's and the user's files over them); holidayFolder is the user's folder of them.
struct CommandContext {
    const LunarYearList& lunarList;
    const Clock& clock;
    std::ostream& out;
    std::ostream& err;
    std::filesystem::path holidayFolder;
};

struct Command {
    std::string name;
    // For the usage message: the arguments as typed after "vqcal" (with the name), and what the
    // command does (line breaks allowed).
    std::string synopsis;
    std::string description;
    std::function<int(const std::vector<std::string>& args, CommandContext& context)> run;
};

// Every command, in the order the usage message lists them.
const std::vector<Command>& AllCommands();

// The calendar commands (calendar_commands.cpp): month and days.
std::vector<Command> CalendarCommands();
// The engine commands (engine_commands.cpp): agenda and due.
std::vector<Command> EngineCommands();
#ifdef QUILLET_VQCAL_EXCHANGE
// The exchange commands (exchange_commands.cpp): export and import of iCalendar files.
std::vector<Command> ExchangeCommands();
#endif
#ifdef QUILLET_VQCAL_SYNC
// The sync command (sync_commands.cpp): two-way sync with a CalDAV calendar (needs Qt).
std::vector<Command> SyncCommands();
#endif

// The exchange commands' names and usage, shown by vqcal, which hands them to vqcal-exchange:
// the iCalendar library and the Unicode library behind it are the larger part of starting a
// program, and agenda, due and the calendar commands need neither.
inline constexpr const char* kExportName = "export";
inline constexpr const char* kExportSynopsis = "export FILE [OUT.ics]";
inline constexpr const char* kExportDescription =
    "把日程文件 FILE（只读取它的副本）中的日程导出为 iCalendar 日历，\n"
    "写到 OUT.ics，没有 OUT.ics 时写到标准输出；农历的日程用 RSCALE=CHINESE 规则；\n"
    "无法导出的日程列在标准错误上，这时退出状态为 1";
inline constexpr const char* kImportName = "import";
inline constexpr const char* kImportSynopsis = "import FILE IN.ics";
inline constexpr const char* kImportDescription =
    "把 iCalendar 日历 IN.ics 中的事件作为新日程加入日程文件 FILE；\n"
    "已经导入过的事件不再加入，无法表示的事件列出原因后跳过；\n"
    "FILE 是 user.cds 时同时写备份 user_bak.cds";

// The sync command's name and usage, shown by vqcal, which hands the command to vqcal-sync.
inline constexpr const char* kSyncName = "sync";
inline constexpr const char* kSyncSynopsis = "sync FILE URL";
inline constexpr const char* kSyncDescription =
    "把日程文件 FILE 与 CalDAV 日历 URL 双向同步（URL 是日历的地址，\n"
    "或服务器的地址，服务器上只有一个日历时用它）；用户名写在地址里\n"
    "（https://用户名@服务器/…），否则是登录名；密码取自密钥存储中这个地址和用户的密码，\n"
    "没有时在终端上询问（不回显），标准输入不是终端时读它的第一行；\n"
    "只接受 https 地址，本机的服务器除外；\n"
    "退出状态：0 完成，1 出错（日程文件没有改动），2 用法，3 密码被拒绝";

}  // namespace quillet::vqcal
