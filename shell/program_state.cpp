#include "shell/program_state.h"

#include "data/holiday_files.h"
#include "lifecycle/names.h"

namespace quillet::shell {

using namespace quillet::lifecycle;

std::filesystem::path ProgramState::downFile(std::string_view name) const {
    return folder / std::filesystem::path(std::string(kDownFolder)) /
           std::filesystem::path(std::string(name));
}

std::string LoadHolidaysInForce(const ProgramState& state, bool atStart) {
    HolidayLoad load = LoadHolidays({HolidayFolder(state.exeFolder), HolidayFolder(state.folder)});
    std::string text = load.message();
    if (atStart) {
        const std::string next = MissingNextYearNotice(load.calendar, state.clock.now());
        if (!next.empty()) text += (text.empty() ? "" : "\n\n") + next;
    }
    PutHolidaysInForce(std::move(load.calendar));
    return text;
}

}  // namespace quillet::shell
