// The sync state file.
#include "sync/sync_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "data/atomic_file.h"

namespace quillet::sync {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QJsonValue& v) {
    return v.toString().toStdString();
}

}  // namespace

SyncState LoadSyncState(const std::filesystem::path& file, const std::string& calendarUrl,
                        const std::string& user) {
    SyncState state;
    state.calendarUrl = calendarUrl;
    state.user = user;
    std::string bytes;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return state;
    if (!ReadWholeFile(file, bytes)) return state;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(bytes));
    const QJsonObject root = doc.object();
    if (root.value("version").toInt() != 1 || S(root.value("calendar")) != calendarUrl ||
        S(root.value("user")) != user)
        return state;
    state.syncToken = S(root.value("syncToken"));
    for (const QJsonValue& v : root.value("entries").toArray()) {
        const QJsonObject o = v.toObject();
        SyncEntry e{S(o.value("uid")), S(o.value("href")), S(o.value("etag")),
                    S(o.value("fingerprint"))};
        if (!e.uid.empty() && !e.href.empty()) state.entries[e.uid] = e;
    }
    for (const QJsonValue& v : root.value("others").toArray()) {
        const QJsonObject o = v.toObject();
        state.others[S(o.value("href"))] = S(o.value("etag"));
    }
    for (const QJsonValue& v : root.value("reported").toArray()) state.reported.insert(S(v));
    for (const QJsonValue& v : root.value("written").toArray()) state.written.insert(S(v));
    for (const QJsonValue& v : root.value("listedUntil").toArray()) {
        const QJsonObject o = v.toObject();
        state.listedUntil[S(o.value("href"))] = o.value("day").toInt();
    }
    for (const QJsonValue& v : root.value("refused").toArray()) {
        const QJsonObject o = v.toObject();
        state.refused[S(o.value("uid"))] = S(o.value("fingerprint"));
    }
    return state;
}

std::string SaveSyncState(const std::filesystem::path& file, const SyncState& state) {
    QJsonObject root;
    root["version"] = 1;
    root["calendar"] = Q(state.calendarUrl);
    root["user"] = Q(state.user);
    root["syncToken"] = Q(state.syncToken);
    QJsonArray entries;
    for (const auto& [uid, e] : state.entries)
        entries.append(QJsonObject{{"uid", Q(e.uid)},
                                   {"href", Q(e.href)},
                                   {"etag", Q(e.etag)},
                                   {"fingerprint", Q(e.fingerprint)}});
    root["entries"] = entries;
    QJsonArray others;
    for (const auto& [href, etag] : state.others)
        others.append(QJsonObject{{"href", Q(href)}, {"etag", Q(etag)}});
    root["others"] = others;
    QJsonArray reported;
    for (const std::string& r : state.reported) reported.append(Q(r));
    root["reported"] = reported;
    QJsonArray listed;
    for (const auto& [href, day] : state.listedUntil)
        listed.append(QJsonObject{{"href", Q(href)}, {"day", day}});
    root["listedUntil"] = listed;
    QJsonArray written;
    for (const std::string& w : state.written) written.append(Q(w));
    root["written"] = written;
    QJsonArray refused;
    for (const auto& [uid, fp] : state.refused)
        refused.append(QJsonObject{{"uid", Q(uid)}, {"fingerprint", Q(fp)}});
    root["refused"] = refused;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    const FileResult r =
        WriteFileAtomically(file, std::string_view(bytes.constData(), bytes.size()));
    return r.ok ? std::string() : r.message;
}

}  // namespace quillet::sync
