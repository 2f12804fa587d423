// A record as the event on the server and back, through the iCalendar export and import, and
// the fingerprint that tells whether two versions say the same (the export of the record,
// without its time stamp and its last reminder): equal fingerprints are never a conflict,
// whichever side wrote them.
#pragma once

#include <optional>
#include <string>

#include "calendar/lunar_year_list.h"
#include "data/schedule_record.h"

namespace quillet::sync {

// The UID of a record's event: the event it came from, else its key.
std::string UidOf(const ScheduleRecord& record);
// The file name of a record's event on the server: made from the UID only, so that a sync
// interrupted after the upload writes to the same place again.
std::string FileNameOf(const std::string& uid);

// One VCALENDAR with the record's VEVENT; nothing when the record cannot be written as one.
std::optional<std::string> EventText(const ScheduleRecord& record, const LunarYearList& lunar,
                                     DateValue now);
// The fingerprint of an event text of ours.
std::string Fingerprint(const std::string& eventText);
// The fingerprint of a record; empty when it cannot be written as an event.
std::string FingerprintOf(const ScheduleRecord& record, const LunarYearList& lunar, DateValue now);

// The same event for a server that refuses RSCALE rules (they are newer than most servers'
// parsers): the RRULE is renamed X-QUILLET-RRULE, which our import reads as the rule, and the
// rule's days up to `until` are listed as RDATEs, so that other calendars show them too. The
// text unchanged when it has none.
std::string KeepingLunarRuleAside(const std::string& eventText, const ScheduleRecord& record,
                                  const LunarYearList& lunar, DateValue now);

// How far ahead the days of a rule kept aside are listed.
inline constexpr int kListedDaysAhead = 3653;

struct ReadEvent {
    std::optional<ScheduleRecord> record;  // key empty; importedUid is the event's UID
    std::string uid;
    std::string summary;
    std::string reason;  // why there is no record
};
// An object from the server: exactly one event that maps onto a record, or the reason not.
ReadEvent ReadServerEvent(const std::string& data, const LunarYearList& lunar);

// The subject of the local version kept beside the server's after a conflict: marked at the
// front, cut to the subject's width.
std::string ConflictSubject(const std::string& subject);

}  // namespace quillet::sync
