// A record as the event on the server and back.
#include "sync/event_mapping.h"

#include <QCryptographicHash>

#include "exchange/ical_export.h"
#include "exchange/ical_import.h"

namespace quillet::sync {

std::string UidOf(const ScheduleRecord& record) {
    return record.importedUid().empty() ? record.text(Field::Key) : record.importedUid();
}

std::string FileNameOf(const std::string& uid) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(uid), QCryptographicHash::Sha256);
    return "quillet-" + hash.toHex().left(40).toStdString() + ".ics";
}

std::optional<std::string> EventText(const ScheduleRecord& record, const LunarYearList& lunar,
                                     DateValue now) {
    exchange::ExportResult out = exchange::ExportCalendar({record}, lunar, now);
    if (out.exported != 1) return std::nullopt;
    return std::move(out.text);
}

std::string Fingerprint(const std::string& text) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        // The time stamp says when the text was made, not what it says; the last reminder is
        // each machine's own bookkeeping (two machines that both reminded are not in conflict).
        const bool bookkeeping =
            line.substr(0, 8) == "DTSTAMP:" || line.substr(0, 19) == "X-QUILLET-REMINDED:";
        if (!bookkeeping) hash.addData(QByteArrayView(line.data(), line.size()));
        at = end + 1;
    }
    return hash.result().toHex().toStdString();
}

std::string FingerprintOf(const ScheduleRecord& record, const LunarYearList& lunar, DateValue now) {
    const auto text = EventText(record, lunar, now);
    return text ? Fingerprint(*text) : std::string();
}

std::string KeepingLunarRuleAside(const std::string& text, const ScheduleRecord& record,
                                  const LunarYearList& lunar, DateValue now) {
    if (text.find("RSCALE") == std::string::npos) return text;
    std::string out =
        exchange::WithOccurrenceDates(text, record, lunar, now, DateOf(now) + kListedDaysAhead);
    size_t at = 0;
    while ((at = out.find("\nRRULE:", at)) != std::string::npos) {
        const size_t start = at + 1;
        // The property with its folded continuation lines.
        size_t end = out.find('\n', start);
        while (end != std::string::npos && end + 1 < out.size() &&
               (out[end + 1] == ' ' || out[end + 1] == '\t'))
            end = out.find('\n', end + 1);
        std::string unfolded = out.substr(start, end == std::string::npos ? end : end - start);
        if (unfolded.find("RSCALE") != std::string::npos) out.insert(start, "X-QUILLET-");
        at = start;
    }
    return out;
}

namespace {
// New keys of the import are replaced when the record is added; any tick count will do.
class NoClock final : public Clock {
  public:
    DateValue now() const override { return 0; }
    uint32_t tickCount() const override { return 0; }
    uint64_t steadyMs() const override { return 0; }
};
}  // namespace

ReadEvent ReadServerEvent(const std::string& data, const LunarYearList& lunar) {
    ReadEvent out;
    const NoClock clock;
    exchange::ImportPlan plan = exchange::PlanImport(data, {}, lunar, clock);
    if (!plan.ok()) {
        out.reason = plan.error;
        return out;
    }
    if (!plan.skipped.empty()) {
        out.uid = plan.skipped.front().uid;
        out.summary = plan.skipped.front().summary;
        out.reason = plan.skipped.front().reason;
        if (!plan.records.empty()) {
            // A recurring event with an exception beside it: the whole is not one record.
            out.uid = plan.records.front().importedUid();
            out.summary = plan.records.front().text(Field::Subject);
        }
        return out;
    }
    if (plan.records.size() != 1) {
        out.reason = plan.records.empty() ? "没有事件" : "一个对象里有多个事件";
        if (!plan.records.empty()) {
            out.uid = plan.records.front().importedUid();
            out.summary = plan.records.front().text(Field::Subject);
        }
        return out;
    }
    ScheduleRecord r = std::move(plan.records.front());
    out.uid = r.importedUid();
    out.summary = r.text(Field::Subject);
    r.clear(Field::Key);
    out.record = std::move(r);
    return out;
}

std::string ConflictSubject(const std::string& subject) {
    ScheduleRecord r;
    r.setText(Field::Subject, "（冲突副本）" + subject);
    return r.text(Field::Subject);
}

}  // namespace quillet::sync
