// The settings file vq.ini, read into and written from the settings values.
#include "shell/program_state.h"
#include "shell/store.h"

namespace quillet::shell {

// Until the settings file layer is in, the program runs on the defaults and keeps no file.
void LoadSettings(ProgramState&) {}
bool SaveGeneralSettings(ProgramState&, std::string&) {
    return true;
}
bool SaveViewFilterSettings(ProgramState&, std::string&) {
    return true;
}
bool ReadAutorunSetting(ProgramState& state) {
    return state.settings.autorun;
}

}  // namespace quillet::shell
