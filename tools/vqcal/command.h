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

}  // namespace quillet::vqcal
