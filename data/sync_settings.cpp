#include "data/sync_settings.h"

#include <algorithm>

#include "core/text.h"

namespace quillet {

namespace key = sync_key;

SyncSettings ReadSyncSettings(const IniFile& ini) {
    SyncSettings s;
    s.on = ini.readBool(kSyncSection, key::kOn, s.on);
    s.server = Trim(ini.readString(kSyncSection, key::kServer, ""));
    s.user = ini.readString(kSyncSection, key::kUser, "");
    s.calendarUrl = Trim(ini.readString(kSyncSection, key::kCalendarUrl, ""));
    s.calendarName = ini.readString(kSyncSection, key::kCalendarName, "");
    s.minutes = std::clamp(ini.readInteger(kSyncSection, key::kMinutes, s.minutes), kSyncMinutesMin,
                           kSyncMinutesMax);
    return s;
}

void WriteSyncSettings(IniFile& ini, const SyncSettings& s) {
    ini.writeBool(kSyncSection, key::kOn, s.on);
    ini.write(kSyncSection, key::kServer, s.server);
    ini.write(kSyncSection, key::kUser, s.user);
    ini.write(kSyncSection, key::kCalendarUrl, s.calendarUrl);
    ini.write(kSyncSection, key::kCalendarName, s.calendarName);
    ini.writeInteger(kSyncSection, key::kMinutes, s.minutes);
}

}  // namespace quillet
