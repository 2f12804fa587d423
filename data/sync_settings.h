// The calendar sync's settings as vq.ini keeps them, in a section of their own ("sync"): the
// switch, the server address and user name as typed, the chosen calendar and the interval.
// The password is never among them: it lives in the desktop's secret store.
#pragma once

#include <string>
#include <string_view>

#include "data/ini_file.h"

namespace quillet {

inline constexpr std::string_view kSyncSection = "sync";

namespace sync_key {
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kServer = "server";
inline constexpr std::string_view kUser = "user";
inline constexpr std::string_view kCalendarUrl = "calendar";
inline constexpr std::string_view kCalendarName = "calendarname";
inline constexpr std::string_view kMinutes = "minutes";
}  // namespace sync_key

inline constexpr int kSyncMinutesDefault = 30;
inline constexpr int kSyncMinutesMin = 5;
inline constexpr int kSyncMinutesMax = 1440;

struct SyncSettings {
    bool on = false;  // off until the user turns it on
    std::string server;
    std::string user;
    std::string calendarUrl;   // empty: none chosen yet
    std::string calendarName;  // what the list showed for it
    int minutes = kSyncMinutesDefault;
    friend bool operator==(const SyncSettings&, const SyncSettings&) = default;
};

// Missing or unreadable keys give the defaults; the interval is held within its limits.
SyncSettings ReadSyncSettings(const IniFile& ini);
void WriteSyncSettings(IniFile& ini, const SyncSettings& sync);

}  // namespace quillet
