#include "data/settings.h"

#include <algorithm>
#include <system_error>

#include "core/text.h"

namespace quillet {

namespace fs = std::filesystem;
namespace key = settings_key;

std::string DefaultSoundFile(const fs::path& programFolder) {
    return (programFolder / kDefaultSoundName).string();
}

Settings DefaultSettings(const fs::path& programFolder) {
    Settings s;
    s.soundFileName = DefaultSoundFile(programFolder);
    return s;
}

int DefaultCalendarLeft(int screenWidth, int calendarWidth) {
    return screenWidth - calendarWidth - calendarWidth / 2;
}

int ClampSkipTime(int seconds) {
    seconds = std::clamp(seconds, 5, 60);
    return std::max(seconds, 10);
}

SettingsFile::SettingsFile(const fs::path& programFolder)
    : folder_(programFolder), ini_(programFolder / kSettingsFileName) {}

namespace {

// What stands in the file's place when it is not a regular file, in words for the message.
std::string KindOfSpecialFile(const fs::path& file) {
    std::error_code ec;
    switch (fs::status(file, ec).type()) {
        case fs::file_type::fifo:
            return "命名管道（FIFO）";
        case fs::file_type::directory:
            return "文件夹";
        case fs::file_type::block:
        case fs::file_type::character:
            return "设备文件";
        case fs::file_type::socket:
            return "套接字";
        default:
            return {};
    }
}

}  // namespace

FileResult SettingsFile::open() {
    FileResult r = ini_.load();
    fileRead_ = r.ok;
    problem_.clear();
    if (r) return r;
    // Said once at start-up; every save while it lasts fails with the same words, so that it
    // is not said again at each one.
    const std::string kind = KindOfSpecialFile(ini_.path());
    problem_ = "设置文件 " + ini_.path().string() +
               (kind.empty() ? " 无法读取（" + r.message + "）"
                             : " 是" + kind + "，不是普通文件，不能读取") +
               "。\n这次使用默认设置；设置也不会保存到那里，以免覆盖它。\n请把它删除或改名，"
               "再重新启动 Quillet。";
    return FileResult::Fail(problem_);
}

void SettingsFile::loadStartup(Settings& s) const {
    const Settings d = DefaultSettings(folder_);
    const auto b = [&](std::string_view k, bool fallback) {
        return ini_.readBool(kSettingsSection, k, fallback);
    };
    const auto i = [&](std::string_view k, int fallback) {
        return ini_.readInteger(kSettingsSection, k, fallback);
    };
    s.isSound = b(key::kIsSound, d.isSound);
    s.isBeep = b(key::kIsBeep, d.isBeep);
    s.agenda.periodic = b(key::kAgendaPeriodic, d.agenda.periodic);
    s.agenda.daily = b(key::kAgendaDaily, d.agenda.daily);
    s.agenda.stopped = b(key::kAgendaStopped, d.agenda.stopped);
    s.monthPage.periodic = b(key::kMonthPagePeriodic, d.monthPage.periodic);
    s.monthPage.daily = b(key::kMonthPageDaily, d.monthPage.daily);
    s.monthPage.stopped = b(key::kMonthPageStopped, d.monthPage.stopped);
    s.monthChart.periodic = b(key::kMonthChartPeriodic, d.monthChart.periodic);
    s.monthChart.daily = b(key::kMonthChartDaily, d.monthChart.daily);
    s.monthChart.stopped = b(key::kMonthChartStopped, d.monthChart.stopped);
    s.desk.periodic = b(key::kDeskPeriodic, d.desk.periodic);
    s.desk.daily = b(key::kDeskDaily, d.desk.daily);
    s.desk.stopped = b(key::kDeskStopped, d.desk.stopped);
    s.deskFestivals = b(key::kDeskFestivals, d.deskFestivals);
    s.calendarLunar = b(key::kCalendarLunar, d.calendarLunar);
    s.alwaysShowCalendar = b(key::kAlwaysShowCalendar, d.alwaysShowCalendar);
    s.page1 = i(key::kPage1, d.page1);
    s.page2 = i(key::kPage2, d.page2);
    s.skipTime = ClampSkipTime(i(key::kSkipTime, d.skipTime));
    s.soundFileName = ini_.readString(kSettingsSection, key::kSoundFileName, d.soundFileName);
    std::error_code ec;
    if (s.soundFileName.empty() || !fs::is_regular_file(fs::path(s.soundFileName), ec))
        s.soundFileName = d.soundFileName;
    s.isNotify = b(key::kIsNotify, d.isNotify);
}

void SettingsFile::loadCalendarPosition(Settings& s) const {
    s.calendarTop = ini_.readInteger(kSettingsSection, key::kCalendarTop, 0);
    const auto left = ini_.read(kSettingsSection, key::kCalendarLeft);
    s.calendarLeft = left ? TryStrToInt(*left) : std::nullopt;
}

bool SettingsFile::loadAutorun() const {
    return ini_.readBool(kSettingsSection, key::kAutorun, true);
}

Settings SettingsFile::load() const {
    Settings s = DefaultSettings(folder_);
    loadStartup(s);
    loadCalendarPosition(s);
    s.autorun = loadAutorun();
    s.sync = ReadSyncSettings(ini_);
    return s;
}

FileResult SettingsFile::reread() {
    IniFile fresh(ini_.path());
    FileResult r = fresh.load();
    if (r) {
        ini_ = std::move(fresh);
        fileRead_ = true;
        return r;
    }
    // When the file cannot be read now, what was read before is the best there is; but a
    // file never read is left alone, so that a passing read error costs no settings.
    if (fileRead_) return {};
    if (!problem_.empty()) return FileResult::Fail(problem_);
    return FileResult::Fail("设置文件 " + ini_.path().string() +
                            " 无法读取，未保存设置，以免覆盖其中的内容：" + r.message);
}

FileResult WriteInstallationSettings(const std::filesystem::path& programFolder) {
    const std::filesystem::path path = programFolder / std::string(kSettingsFileName);
    std::error_code ec;
    const auto there = std::filesystem::symlink_status(path, ec).type();
    if (there == std::filesystem::file_type::none)
        return FileResult::Fail(path.string() + ": " + ec.message());
    // Anything there, even a link or a file that cannot be read, is the user's.
    if (there != std::filesystem::file_type::not_found) return {};
    IniFile ini(path);
    ini.writeBool(kSettingsSection, settings_key::kIsSound, true);
    return ini.save();
}

FileResult SettingsFile::saveGeneral(const Settings& s) {
    if (FileResult r = reread(); !r) return r;
    const auto b = [&](std::string_view k, bool v) { ini_.writeBool(kSettingsSection, k, v); };
    const auto i = [&](std::string_view k, int v) { ini_.writeInteger(kSettingsSection, k, v); };
    b(key::kIsSound, s.isSound);
    b(key::kIsBeep, s.isBeep);
    b(key::kIsNotify, s.isNotify);
    b(key::kAgendaPeriodic, s.agenda.periodic);
    b(key::kAgendaDaily, s.agenda.daily);
    b(key::kAgendaStopped, s.agenda.stopped);
    b(key::kMonthPagePeriodic, s.monthPage.periodic);
    b(key::kMonthPageDaily, s.monthPage.daily);
    b(key::kMonthPageStopped, s.monthPage.stopped);
    b(key::kAutorun, s.autorun);
    b(key::kCalendarLunar, s.calendarLunar);
    b(key::kAlwaysShowCalendar, s.alwaysShowCalendar);
    ini_.write(kSettingsSection, key::kSoundFileName, s.soundFileName);
    i(key::kPage1, s.page1);
    i(key::kPage2, s.page2);
    i(key::kSkipTime, s.skipTime);
    i(key::kCalendarTop, s.calendarTop);
    // Without a known position (never shown, nothing read) no made-up one is stored.
    if (s.calendarLeft) i(key::kCalendarLeft, *s.calendarLeft);
    WriteSyncSettings(ini_, s.sync);
    return ini_.save();
}

FileResult SettingsFile::saveViewFilters(const Settings& s) {
    if (FileResult r = reread(); !r) return r;
    const auto b = [&](std::string_view k, bool v) { ini_.writeBool(kSettingsSection, k, v); };
    b(key::kDeskPeriodic, s.desk.periodic);
    b(key::kDeskDaily, s.desk.daily);
    b(key::kDeskStopped, s.desk.stopped);
    b(key::kDeskFestivals, s.deskFestivals);
    b(key::kMonthChartPeriodic, s.monthChart.periodic);
    b(key::kMonthChartDaily, s.monthChart.daily);
    b(key::kMonthChartStopped, s.monthChart.stopped);
    return ini_.save();
}

}  // namespace quillet
