#include "shell/program_state.h"

#include "lifecycle/names.h"

namespace quillet::shell {

using namespace quillet::lifecycle;

std::filesystem::path ProgramState::downFile(std::string_view name) const {
    return folder / std::filesystem::path(std::string(kDownFolder)) /
           std::filesystem::path(std::string(name));
}

}  // namespace quillet::shell
