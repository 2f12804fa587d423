// The settings file vq.ini beside the program: section "vq" with its twenty-five keys, their
// defaults, the skiptime limits, the start-up load and the two saves (general and view
// filters) in their fixed key orders. Keys and lines the program does not know are kept.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "data/ini_file.h"
#include "data/sync_settings.h"

namespace quillet {

inline constexpr std::string_view kSettingsFileName = "vq.ini";
inline constexpr std::string_view kSettingsSection = "vq";
inline constexpr std::string_view kDefaultSoundName = "vq.wav";

namespace settings_key {
inline constexpr std::string_view kIsSound = "issound";
inline constexpr std::string_view kIsBeep = "isbeep";
// Each reminder also as a desktop notification (on unless a file says 0).
inline constexpr std::string_view kIsNotify = "isnotify";
inline constexpr std::string_view kAgendaPeriodic = "显示周期提醒";
inline constexpr std::string_view kAgendaDaily = "显示天周期";
inline constexpr std::string_view kAgendaStopped = "显示停止的";
inline constexpr std::string_view kMonthPagePeriodic = "显示周期提醒_rl";
inline constexpr std::string_view kMonthPageDaily = "显示天周期_rl";
inline constexpr std::string_view kMonthPageStopped = "显示停止的_rl";
inline constexpr std::string_view kMonthChartPeriodic = "显示周期提醒_1m";
inline constexpr std::string_view kMonthChartDaily = "显示天周期_1m";
inline constexpr std::string_view kMonthChartStopped = "显示停止的_1m";
inline constexpr std::string_view kDeskPeriodic = "显示周期提醒_tl";
inline constexpr std::string_view kDeskDaily = "显示天周期_tl";
inline constexpr std::string_view kDeskStopped = "显示停止的_tl";
inline constexpr std::string_view kDeskFestivals = "显示节_tl";
inline constexpr std::string_view kCalendarLunar = "日历显示农历";
inline constexpr std::string_view kAlwaysShowCalendar = "总是显示日历";
inline constexpr std::string_view kAutorun = "自动运行";
inline constexpr std::string_view kSoundFileName = "soundfilename";
inline constexpr std::string_view kPage1 = "page1";
inline constexpr std::string_view kPage2 = "page2";
inline constexpr std::string_view kSkipTime = "skiptime";
inline constexpr std::string_view kCalendarTop = "日历top";
inline constexpr std::string_view kCalendarLeft = "日历left";
}  // namespace settings_key

// The three filter boxes of a view as the settings keep them: "多日循环", "单日" (or "单日循环")
// and "未激活" (the query takes them as the engine's ViewFilters).
struct FilterBoxSettings {
    bool periodic = true;
    bool daily = true;
    bool stopped = false;
    friend bool operator==(const FilterBoxSettings&, const FilterBoxSettings&) = default;
};

struct Settings {
    bool isSound = false;
    bool isBeep = false;
    bool isNotify = true;
    FilterBoxSettings agenda;      // day agenda
    FilterBoxSettings monthPage;   // month page
    FilterBoxSettings monthChart;  // month chart
    FilterBoxSettings desk;        // desk calendar
    bool deskFestivals = true;
    bool calendarLunar = false;
    bool alwaysShowCalendar = true;
    bool autorun = true;
    std::string soundFileName;  // UTF-8 path; program folder + "vq.wav" by default
    int page1 = 0;
    int page2 = 0;
    int skipTime = 10;  // seconds, 10..60 after loading
    int calendarTop = 0;
    // Nothing until read from the file: the default depends on the screen
    // (DefaultCalendarLeft).
    std::optional<int> calendarLeft;
    // The options page's "日历同步", in vq.ini's section "sync"; loaded and saved with the
    // general settings.
    SyncSettings sync;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The defaults of every key for a program folder.
Settings DefaultSettings(const std::filesystem::path& programFolder);
std::string DefaultSoundFile(const std::filesystem::path& programFolder);
// A new installation's vq.ini: "声音提醒" ticked, since a reminder program that is silent out
// of the box surprises everyone; every other key is left to its default. Written only when
// nothing is at the program folder's vq.ini yet: an existing one is the user's and is left
// exactly as it is (ok then too).
FileResult WriteInstallationSettings(const std::filesystem::path& programFolder);

// screen width - w - (w / 2, rounded toward zero), w the mini calendar's width.
int DefaultCalendarLeft(int screenWidth, int calendarWidth);
// Values above 60 become 60, below 5 become 5; the field holds no less than 10.
int ClampSkipTime(int seconds);

// The key orders of the start-up load (日历top and 日历left follow later in start-up, 自动运行
// 100 ms after it), of the general save and of the view-filter save.
inline constexpr std::array<std::string_view, 22> kStartupLoadOrder = {
    settings_key::kIsSound,
    settings_key::kIsBeep,
    settings_key::kAgendaPeriodic,
    settings_key::kAgendaDaily,
    settings_key::kAgendaStopped,
    settings_key::kMonthPagePeriodic,
    settings_key::kMonthPageDaily,
    settings_key::kMonthPageStopped,
    settings_key::kMonthChartPeriodic,
    settings_key::kMonthChartDaily,
    settings_key::kMonthChartStopped,
    settings_key::kDeskPeriodic,
    settings_key::kDeskDaily,
    settings_key::kDeskStopped,
    settings_key::kDeskFestivals,
    settings_key::kCalendarLunar,
    settings_key::kAlwaysShowCalendar,
    settings_key::kPage1,
    settings_key::kPage2,
    settings_key::kSkipTime,
    settings_key::kSoundFileName,
    settings_key::kIsNotify};
inline constexpr std::array<std::string_view, 18> kGeneralSaveOrder = {
    settings_key::kIsSound,
    settings_key::kIsBeep,
    settings_key::kIsNotify,
    settings_key::kAgendaPeriodic,
    settings_key::kAgendaDaily,
    settings_key::kAgendaStopped,
    settings_key::kMonthPagePeriodic,
    settings_key::kMonthPageDaily,
    settings_key::kMonthPageStopped,
    settings_key::kAutorun,
    settings_key::kCalendarLunar,
    settings_key::kAlwaysShowCalendar,
    settings_key::kSoundFileName,
    settings_key::kPage1,
    settings_key::kPage2,
    settings_key::kSkipTime,
    settings_key::kCalendarTop,
    settings_key::kCalendarLeft};
inline constexpr std::array<std::string_view, 7> kViewFilterSaveOrder = {
    settings_key::kDeskPeriodic,       settings_key::kDeskDaily,
    settings_key::kDeskStopped,        settings_key::kDeskFestivals,
    settings_key::kMonthChartPeriodic, settings_key::kMonthChartDaily,
    settings_key::kMonthChartStopped};

// The settings object of the program: bound to the program folder + "vq.ini".
class SettingsFile {
  public:
    explicit SettingsFile(const std::filesystem::path& programFolder);
    const std::filesystem::path& path() const { return ini_.path(); }
    const std::filesystem::path& programFolder() const { return folder_; }

    // Reads the file (a missing one is empty). An unreadable file, or anything but a regular
    // file in its place (a FIFO is never waited on), reads as defaults and the message says
    // what it is; the saves then fail with that same message and leave the file alone.
    FileResult open();

    // The start-up keys in their load order into settings: skiptime clamped, a sound file
    // that does not exist replaced by the default sound.
    void loadStartup(Settings& settings) const;
    // The later start-up reads: the mini calendar position, the autorun switch.
    void loadCalendarPosition(Settings& settings) const;
    bool loadAutorun() const;
    // All of the above.
    Settings load() const;

    // The general save and the view-filter save, each key from settings in its order (日历left
    // only when known), over
    // what the file holds now (it is read again first, so that lines changed or added by
    // others survive), written atomically.
    FileResult saveGeneral(const Settings& settings);
    FileResult saveViewFilters(const Settings& settings);

    const IniFile& ini() const { return ini_; }

  private:
    FileResult reread();

    std::filesystem::path folder_;
    IniFile ini_;
    // The contents came from the file (or there was none). While not, a save would put
    // defaults over settings that merely could not be read.
    bool fileRead_ = false;
    std::string problem_;  // why the last open could not read the file
};

}  // namespace quillet
