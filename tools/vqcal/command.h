// The commands of vqcal: each has a name, a usage line and a function that gets the arguments
// after its name. main.cpp finds the command by name; command_registry.cpp lists them all.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "core/clock.h"

namespace quillet::vqcal {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
// Wrong arguments: main prints the usage message.
inline constexpr int kExitUsage = 2;

// What every command may use. The lunar year list is already loaded (from --rl, from the
// program folder's vqdown/RL.txt, or the built-in one).
struct CommandContext {
    const LunarYearList& lunarList;
    const Clock& clock;
    std::ostream& out;
    std::ostream& err;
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
// The exchange commands (exchange_commands.cpp): export and import of iCalendar files.
std::vector<Command> ExchangeCommands();
#ifdef QUILLET_VQCAL_SYNC
// The sync command (sync_commands.cpp): two-way sync with a CalDAV calendar (needs Qt).
std::vector<Command> SyncCommands();
#endif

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
