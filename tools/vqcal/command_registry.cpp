// The one place that lists vqcal's commands. A new group of commands goes in its own file
// with a function like CalendarCommands() (declared in command.h) and is appended here.
#include <array>

#include "tools/vqcal/command.h"

namespace quillet::vqcal {

const std::vector<Command>& AllCommands() {
    static const std::vector<Command> commands = [] {
        std::vector<Command> all;
        for (auto group : {CalendarCommands, EngineCommands}) {
            for (Command& c : group()) all.push_back(std::move(c));
        }
#ifdef QUILLET_VQCAL_EXCHANGE
        for (Command& c : ExchangeCommands()) all.push_back(std::move(c));
#else
        // Run by vqcal-exchange (main.cpp hands the command line over before this is reached).
        for (auto [name, synopsis, description] :
             {std::array{kExportName, kExportSynopsis, kExportDescription},
              std::array{kImportName, kImportSynopsis, kImportDescription}})
            all.push_back(Command{
                name, synopsis, description,
                [](const std::vector<std::string>&, CommandContext&) { return kExitFailure; }});
#endif
#ifdef QUILLET_VQCAL_SYNC
        for (Command& c : SyncCommands()) all.push_back(std::move(c));
#elif defined(QUILLET_VQCAL_SYNC_PROGRAM)
        // Run by vqcal-sync (main.cpp hands the command line over before this is reached).
        all.push_back(
            Command{kSyncName, kSyncSynopsis, kSyncDescription,
                    [](const std::vector<std::string>&, CommandContext&) { return kExitFailure; }});
#endif
        return all;
    }();
    return commands;
}

}  // namespace quillet::vqcal
