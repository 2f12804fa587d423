// What the reminder side remembers across the program's end: the snoozes still to come and the
// moment of the last scan. Kept in a small UTF-8 text file in the program folder, replaced
// whole at every write; a file that cannot be read is kept aside and the program goes on as if
// there had been none. At start-up the snoozes are re-armed: those still to come return to the
// SnoozeList, those whose moment passed while the program was not running come back once.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date_value.h"
#include "data/atomic_file.h"
#include "data/schedule_table.h"
#include "engine/alert_lists.h"

namespace quillet {

inline constexpr std::string_view kAlertMemoryFile = "vqalerts.txt";

struct AlertMemory {
    std::optional<DateValue> lastScan;  // the moment of the last scan tick
    struct Snooze {
        DateValue due = 0;  // whole seconds
        std::string subject;
        std::string key;
        friend bool operator==(const Snooze&, const Snooze&) = default;
    };
    std::vector<Snooze> snoozes;
    friend bool operator==(const AlertMemory&, const AlertMemory&) = default;
};

// The file's text, and back. Reading gives nothing when the text is not such a file (a wrong
// first line, a line that does not read); an empty text reads as an empty memory.
std::string FormatAlertMemory(const AlertMemory& memory);
std::optional<AlertMemory> ParseAlertMemory(std::string_view text);

// The SnoozeList rows still to come (not yet put back by the re-arm), each once.
std::vector<AlertMemory::Snooze> SnoozesToCome(const SnoozeList& snoozed);

struct AlertMemoryLoad {
    AlertMemory memory;
    bool damaged = false;  // the file could not be read; keptAside names where it went
    std::filesystem::path keptAside;
    std::string message;  // for the user when damaged; empty otherwise
};
// Reads the file; a missing file is an empty memory. A damaged one is renamed to
// <name>.damaged-YYYYMMDD-hhmmss (from now) and the memory is empty.
AlertMemoryLoad LoadAlertMemory(const std::filesystem::path& file, DateValue now);
FileResult SaveAlertMemory(const std::filesystem::path& file, const AlertMemory& memory);

// Re-arming at start-up. Snoozes of records no longer in the table are dropped (a countdown's
// snooze has no record and stays). Those still to come at now go to the SnoozeList; those
// whose moment has passed go once per record to the queue, so that the first scan tick shows
// them. Gives how many came back at once.
size_t RearmSnoozes(const AlertMemory& memory, const ScheduleTable& table, DateValue now,
                    SnoozeList& snoozed, PendingAlerts& pending);

}  // namespace quillet
