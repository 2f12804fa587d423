#include "engine/alert_memory.h"

#include <cmath>
#include <set>
#include <system_error>

#include "core/date_text.h"

namespace quillet {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "quillet-alerts 1";

long long WholeSecond(DateValue value) {
    return std::llround(value * 86400.0);
}
DateValue FromSecond(long long second) {
    return static_cast<double>(second) / 86400.0;
}

// Fixed form, whatever the date separator of the day: the file outlives a change of locale.
std::string MomentText(DateValue value) {
    return FormatDateTimeSep(FromSecond(WholeSecond(value)), "-");
}

// Subjects are the user's text: tabs, line breaks and backslashes are written escaped so that
// every entry stays on one line.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}
std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            default:
                return std::nullopt;
        }
    }
    return out;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (true) {
        const size_t tab = line.find('\t', from);
        parts.push_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
        if (tab == std::string_view::npos) return parts;
        from = tab + 1;
    }
}

std::optional<DateValue> ReadMoment(std::string_view text) {
    // Exactly the form written: a hand-edited or cut line is damage, not a guess.
    if (text.size() != 19) return std::nullopt;
    const auto v = BaseStrToDateTime(text);
    if (!v || MomentText(*v) != text) return std::nullopt;
    return v;
}

std::string Stamp(DateValue now) {
    std::string s = FormatDateTimeSep(now, "-");
    std::string out;
    for (char c : s)
        if (c != '-' && c != ':') out += (c == ' ' ? '-' : c);
    return out;
}

}  // namespace

std::string FormatAlertMemory(const AlertMemory& memory) {
    std::string out(kHeader);
    out += '\n';
    if (memory.lastScan) out += "last-scan\t" + MomentText(*memory.lastScan) + '\n';
    for (const AlertMemory::Snooze& s : memory.snoozes)
        out +=
            "snooze\t" + MomentText(s.due) + '\t' + Escape(s.key) + '\t' + Escape(s.subject) + '\n';
    return out;
}

std::optional<AlertMemory> ParseAlertMemory(std::string_view text) {
    AlertMemory memory;
    if (text.empty()) return memory;
    size_t from = 0;
    bool first = true;
    while (from < text.size()) {
        const size_t end = text.find('\n', from);
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        const std::string_view line = text.substr(from, end - from);
        from = end + 1;
        if (first) {
            if (line != kHeader) return std::nullopt;
            first = false;
            continue;
        }
        const std::vector<std::string_view> parts = SplitTabs(line);
        if (parts[0] == "last-scan" && parts.size() == 2) {
            memory.lastScan = ReadMoment(parts[1]);
            if (!memory.lastScan) return std::nullopt;
        } else if (parts[0] == "snooze" && parts.size() == 4) {
            const auto due = ReadMoment(parts[1]);
            auto key = Unescape(parts[2]);
            auto subject = Unescape(parts[3]);
            if (!due || !key || !subject) return std::nullopt;
            memory.snoozes.push_back({*due, std::move(*subject), std::move(*key)});
        } else {
            return std::nullopt;
        }
    }
    if (first) return std::nullopt;
    return memory;
}

std::vector<AlertMemory::Snooze> SnoozesToCome(const SnoozeList& snoozed) {
    std::vector<AlertMemory::Snooze> out;
    for (const SnoozedAlert& row : snoozed.rows) {
        // What the re-arm has put back is done; anything else is still owed, even when its
        // second has just passed between two re-arm ticks.
        if (row.cameBack) continue;
        const auto due = BaseStrToDateTime(row.dueTime);
        if (!due) continue;
        AlertMemory::Snooze s{FromSecond(WholeSecond(*due)), row.subject, row.key};
        bool seen = false;
        for (const AlertMemory::Snooze& o : out) seen = seen || o == s;
        if (!seen) out.push_back(std::move(s));
    }
    return out;
}

AlertMemoryLoad LoadAlertMemory(const fs::path& file, DateValue now) {
    AlertMemoryLoad load;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return load;
    std::string bytes;
    const FileResult read = ReadWholeFile(file, bytes);
    std::optional<AlertMemory> parsed;
    if (read) parsed = ParseAlertMemory(bytes);
    if (parsed) {
        load.memory = std::move(*parsed);
        return load;
    }
    // Kept for whoever wants to look; the snoozes in it are lost, nothing else is.
    load.damaged = true;
    fs::path aside = file;
    aside += ".damaged-" + Stamp(now);
    fs::rename(file, aside, ec);
    if (ec) {
        load.message = "再提醒记录文件 " + file.filename().string() +
                       " 无法读取，也无法改名保留：" + ec.message();
        return load;
    }
    load.keptAside = aside;
    load.message = "再提醒记录文件 " + file.filename().string() + " 无法读取，已改名保留为 " +
                   aside.filename().string() + "。未到时间的再提醒没有恢复。";
    return load;
}

FileResult SaveAlertMemory(const fs::path& file, const AlertMemory& memory) {
    return WriteFileAtomically(file, FormatAlertMemory(memory));
}

size_t RearmSnoozes(const AlertMemory& memory, const ScheduleTable& table, DateValue now,
                    SnoozeList& snoozed, PendingAlerts& pending) {
    const long long nowSecond = WholeSecond(now);
    // The last passed snooze of each record comes back, once: several snoozes of one alert
    // that all passed while the program was off are one reminder now, not a burst.
    std::vector<const AlertMemory::Snooze*> passed;
    for (const AlertMemory::Snooze& s : memory.snoozes) {
        if (s.key != kCountdownKey && !table.find(s.key)) continue;
        if (WholeSecond(s.due) > nowSecond) {
            snoozed.append(s.subject, s.key, FormatDateTimeSep(s.due, DateSep()));
            continue;
        }
        bool replaced = false;
        for (const AlertMemory::Snooze*& p : passed) {
            if (p->key != s.key || (s.key == kCountdownKey && p->subject != s.subject)) continue;
            if (s.due >= p->due) p = &s;
            replaced = true;
        }
        if (!replaced) passed.push_back(&s);
    }
    for (const AlertMemory::Snooze* p : passed) pending.append(p->subject, p->key, "0");
    return passed.size();
}

}  // namespace quillet
