// The settings file vq.ini, read into and written from the settings values.
#include "core/helpers.h"
#include "shell/program_state.h"
#include "shell/store.h"

namespace quillet::shell {

namespace {

quillet::ViewFilters ToFile(const ViewFilters& f) {
    return {f.periodic, f.daily, f.stopped};
}
ViewFilters FromFile(const quillet::ViewFilters& f) {
    return {f.periodic, f.daily, f.stopped};
}

Settings ToFile(const SettingsValues& v) {
    Settings s;
    s.isSound = v.sound;
    s.isBeep = v.beep;
    s.agenda = ToFile(v.agenda);
    s.monthPage = ToFile(v.month);
    s.monthChart = ToFile(v.chart);
    s.desk = ToFile(v.desk);
    s.deskFestivals = v.deskFestivals;
    s.calendarLunar = v.lunarCalendar;
    s.alwaysShowCalendar = v.alwaysMiniCalendar;
    s.autorun = v.autorun;
    s.soundFileName = v.soundFile;
    s.page1 = v.page1;
    s.page2 = v.page2;
    s.skipTime = v.skiptime;
    s.calendarTop = v.calendarTop;
    s.calendarLeft = v.calendarLeft;
    return s;
}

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

void LoadSettings(ProgramState& state) {
    SettingsFile& file = File(state);
    // A file that cannot be read gives the defaults; the settings layer keeps it unchanged.
    file.open();
    const Settings s = file.load();
    SettingsValues& v = state.settings;
    v.sound = s.isSound;
    v.beep = s.isBeep;
    v.agenda = FromFile(s.agenda);
    v.month = FromFile(s.monthPage);
    v.chart = FromFile(s.monthChart);
    v.desk = FromFile(s.desk);
    v.deskFestivals = s.deskFestivals;
    v.lunarCalendar = s.calendarLunar;
    v.alwaysMiniCalendar = s.alwaysShowCalendar;
    v.autorun = s.autorun;
    v.soundFile = s.soundFileName;
    v.page1 = s.page1;
    v.page2 = s.page2;
    v.skiptime = s.skipTime;
    v.calendarTop = s.calendarTop;
    v.calendarLeft = s.calendarLeft;
    ReadAddress(file.ini(), "helpurl", v.helpUrl);
    ReadAddress(file.ini(), "downloadurl", v.downloadUrl);
    ReadAddress(file.ini(), "feedbackurl", v.feedbackUrl);
    ReadAddress(file.ini(), "bannerurl", v.bannerUrl);
}

bool SaveGeneralSettings(ProgramState& state, std::string& error) {
    const FileResult r = File(state).saveGeneral(ToFile(state.settings));
    if (!r) error = r.message;
    return r.ok;
}

bool SaveViewFilterSettings(ProgramState& state, std::string& error) {
    const FileResult r = File(state).saveViewFilters(ToFile(state.settings));
    if (!r) error = r.message;
    return r.ok;
}

bool ReadAutorunSetting(ProgramState& state) {
    SettingsFile& file = File(state);
    file.open();
    return file.loadAutorun();
}

}  // namespace quillet::shell
