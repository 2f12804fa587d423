#include "commands/dispatch.h"

#include <string_view>
#include <unordered_map>

#include "core/text.h"

namespace quillet {

namespace {

bool Exists(const SoundSources& s, const std::string& path) {
    return !path.empty() && s.fileExists && s.fileExists(path);
}

std::string JoinLines(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) {
        out += row;
        out += "\r\n";
    }
    return out;
}

const ScheduleRecord* FindRecord(const ScheduleTable& table, const std::string& key) {
    const auto index = table.find(key);
    return index ? &table.record(*index) : nullptr;
}

// The records of the pending rows, as FindRecord finds each (the first record with the key),
// in one walk over the table: a search per row costs a walk per row, which a table of 100,000
// records and a screenful of due reminders turns into a freeze of the scan tick.
std::vector<const ScheduleRecord*> FindRecords(const ScheduleTable& table,
                                               const PendingAlerts& pending) {
    std::vector<const ScheduleRecord*> found(pending.size(), nullptr);
    if (pending.size() < 3) {
        for (size_t i = 0; i < pending.size(); ++i)
            found[i] = FindRecord(table, pending.rows[i].key);
        return found;
    }
    std::unordered_map<std::string_view, std::vector<size_t>> wanted;
    for (size_t i = 0; i < pending.size(); ++i) wanted[pending.rows[i].key].push_back(i);
    size_t left = wanted.size();
    for (size_t n = 0; n < table.recordCount() && left > 0; ++n) {
        const auto it = wanted.find(table.record(n).text(Field::Key));
        if (it == wanted.end() || it->second.empty()) continue;
        for (size_t row : it->second) found[row] = &table.record(n);
        it->second.clear();
        --left;
    }
    return found;
}

}  // namespace

std::string SystemSoundPath(std::string_view programFolder) {
    std::string path(programFolder);
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path + "vq.wav";
}

std::string ResolveSound(const ScheduleRecord* record, const SoundSources& sources) {
    if (record) {
        const std::string own = Trim(record->text(Field::SoundPath));
        if (Exists(sources, own)) return own;
    }
    const std::string fallback = Trim(sources.defaultSound);
    if (Exists(sources, fallback)) return fallback;
    const std::string system = SystemSoundPath(sources.programFolder);
    if (Exists(sources, system)) return system;
    return {};
}

SoundKind KindOfSound(std::string_view path,
                      const std::function<bool(const std::string&)>& isProgram) {
    const std::string lower = LowerAscii(path);
    if (ContainsText(lower, ".wav") || ContainsText(lower, ".mp3")) return SoundKind::Play;
    if (ContainsText(lower, ".exe")) return SoundKind::Program;
    if (isProgram && !path.empty() && isProgram(std::string(path))) return SoundKind::Program;
    return SoundKind::Document;
}

void ActionStep(PendingAlerts& pending, const ScheduleTable& table, const ActionHooks& hooks) {
    const size_t count = pending.size();
    std::vector<bool> handled(count, false);
    const std::vector<const ScheduleRecord*> records = FindRecords(table, pending);
    const uint64_t found = table.lastChange();
    const size_t foundCount = table.recordCount();
    for (size_t i = 0; i < count; ++i) {
        // A hook that waits (a message) may let the table change: then each row is looked up
        // on its own again.
        const bool same = table.lastChange() == found && table.recordCount() == foundCount;
        const ScheduleRecord* record = same ? records[i] : FindRecord(table, pending.rows[i].key);
        if (!record) continue;
        if (hooks.showText) hooks.showText(record->text(Field::Content));
        const std::string path = ResolveSound(record, hooks.sources);
        switch (KindOfSound(path, hooks.isProgram)) {
            case SoundKind::Play:
                continue;
            case SoundKind::Program:
                if (hooks.startProgram) hooks.startProgram(path);
                break;
            case SoundKind::Document:
                // An empty path opens nothing; the row is consumed all the same.
                if (!path.empty() && hooks.openDocument) hooks.openDocument(path);
                break;
        }
        handled[i] = true;
    }
    std::vector<PendingAlert> kept;
    kept.reserve(count);
    for (size_t i = 0; i < pending.rows.size(); ++i) {
        if (i >= count || !handled[i]) kept.push_back(std::move(pending.rows[i]));
    }
    pending.rows = std::move(kept);
}

RaisePlan PlanRaise(const PendingAlerts& pending, const std::vector<std::string>& listRows,
                    const ScheduleTable& table, const SoundSources& sources) {
    RaisePlan plan;
    const std::vector<std::string> subjects = pending.subjects();
    const std::string queued = JoinLines(subjects);
    if (queued.empty() || queued == JoinLines(listRows)) return plan;
    plan.refill = true;
    plan.subjects = subjects;
    for (size_t i = 0; i < pending.size(); ++i) {
        if (const ScheduleRecord* record = FindRecord(table, pending.rows[i].key)) {
            plan.text = record->text(Field::Content);
            plan.sound = ResolveSound(record, sources);
            plan.row = static_cast<int>(i);
            break;
        }
        if (pending.rows[i].key == kCountdownKey) {
            plan.text = std::string(kCountdownKey);
            plan.sound = ResolveSound(nullptr, sources);
            plan.row = static_cast<int>(i);
            break;
        }
    }
    plan.raise = !plan.sound.empty() && KindOfSound(plan.sound) == SoundKind::Play;
    return plan;
}

}  // namespace quillet
