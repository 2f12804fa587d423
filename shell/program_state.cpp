#include "shell/program_state.h"

#include "shell/names.h"

namespace quillet::shell {

std::filesystem::path ProgramState::downFile(std::string_view name) const {
    return folder / std::filesystem::path(std::string(kDownFolder)) /
           std::filesystem::path(std::string(name));
}

}  // namespace quillet::shell
