// The settings file vq.ini, read into and written from the settings values.
#include "core/helpers.h"
#include "shell/program_state.h"
#include "shell/store.h"

namespace quillet::shell {

namespace {

SettingsFile& File(ProgramState& state) {
    if (!state.settingsFile) state.settingsFile = std::make_unique<SettingsFile>(state.folder);
    return *state.settingsFile;
}

// The web pages are configuration: vq.ini may name them; the defaults are ours.
void ReadAddress(const IniFile& ini, std::string_view key, std::string& address) {
    const std::string named = Trim(ini.readString(kSettingsSection, key, address));
    if (!named.empty()) address = named;
}

}  // namespace

std::string LoadSettings(ProgramState& state) {
    SettingsFile& file = File(state);
    // A file that cannot be read gives the defaults; the settings layer keeps it unchanged.
    const FileResult opened = file.open();
    SettingsValues& v = state.settings;
    static_cast<Settings&>(v) = file.load();
    ReadAddress(file.ini(), "helpurl", v.helpUrl);
    ReadAddress(file.ini(), "downloadurl", v.downloadUrl);
    ReadAddress(file.ini(), "feedbackurl", v.feedbackUrl);
    ReadAddress(file.ini(), "bannerurl", v.bannerUrl);
    return opened.message;
}

bool SaveGeneralSettings(ProgramState& state, std::string& error) {
    const FileResult r = File(state).saveGeneral(state.settings);
    if (!r) error = r.message;
    return r.ok;
}

bool SaveViewFilterSettings(ProgramState& state, std::string& error) {
    const FileResult r = File(state).saveViewFilters(state.settings);
    if (!r) error = r.message;
    return r.ok;
}

bool ReadAutorunSetting(ProgramState& state) {
    SettingsFile& file = File(state);
    file.open();
    return file.loadAutorun();
}

}  // namespace quillet::shell
