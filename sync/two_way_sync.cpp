// The two-way sync of the schedule with one calendar collection.
#include "sync/two_way_sync.h"

#include <QCryptographicHash>
#include <map>
#include <set>
#include <unordered_set>

#include "exchange/ical_export.h"
#include "sync/event_mapping.h"

namespace quillet::sync {
namespace {

struct Fetched {
    std::string etag;
    ReadEvent event;
    std::string fingerprint;  // of event.record; empty when there is none
};

class Syncer {
  public:
    Syncer(const std::vector<ScheduleRecord>& records, const SyncState& state,
           RemoteCalendar& remote, const LunarYearList& lunar, DateValue now)
        : records_(records), old_(state), remote_(remote), lunar_(lunar), now_(now) {
        out_.state.calendarUrl = state.calendarUrl;
        out_.state.user = state.user;
    }

    RemoteSyncResult run() {
        listServer();
        indexLocal();
        for (const auto& [uid, entry] : old_.entries) pair(entry);
        for (const auto& [href, etag] : server_)
            if (!handledHrefs_.count(href)) newThere(href, etag);
        for (size_t i = 0; i < records_.size(); ++i) newHere(i);
        sendNew();
        // The listed days of events still paired and not sent again.
        for (const auto& [uid, entry] : out_.state.entries) {
            const auto it = old_.listedUntil.find(entry.href);
            if (it != old_.listedUntil.end()) out_.state.listedUntil.emplace(it->first, it->second);
        }
        // Events listed before and gone since may be listed again if they come back.
        for (const std::string& href : old_.reported)
            if (out_.state.others.count(href)) out_.state.reported.insert(href);
        return std::move(out_);
    }

  private:
    // --- the server's side -----------------------------------------------------------------
    void listServer() {
        RemoteListing listing = remote_.list(old_.syncToken);
        out_.state.syncToken = listing.syncToken;
        out_.previousSyncToken = old_.syncToken;
        std::map<std::string, std::string> known;  // what the last sync saw
        for (const auto& [uid, e] : old_.entries) known[e.href] = e.etag;
        for (const auto& [href, etag] : old_.others) known[href] = etag;
        if (!listing.complete) {
            server_ = known;
            for (const std::string& href : listing.removed) server_.erase(href);
            // Written after the old token and not among the changes since: deleted since.
            std::set<std::string> changed;
            for (const RemoteEtag& item : listing.changed) changed.insert(item.href);
            for (const std::string& href : old_.written)
                if (!changed.count(href)) server_.erase(href);
        }
        for (const RemoteEtag& item : listing.changed) server_[item.href] = item.etag;

        std::vector<std::string> wanted;
        for (const auto& [href, etag] : server_) {
            const auto it = known.find(href);
            if (it == known.end() || it->second != etag) wanted.push_back(href);
        }
        std::set<std::string> got;
        for (RemoteObject& o : remote_.fetch(wanted)) {
            Fetched f;
            f.etag = o.etag.empty() ? server_[o.href] : o.etag;
            f.event = ReadServerEvent(o.data, lunar_);
            if (f.event.record) {
                f.event.record->setText(Field::Key, f.event.uid);
                f.fingerprint = FingerprintOf(*f.event.record, lunar_, now_);
                if (f.fingerprint.empty()) {
                    f.event.reason = "无法作为日程保存";
                    f.event.record.reset();
                }
            }
            server_[o.href] = f.etag;
            got.insert(o.href);
            fetched_[o.href] = std::move(f);
        }
        // Deleted between the listing and the fetch.
        for (const std::string& href : wanted)
            if (!got.count(href)) server_.erase(href);
    }

    // --- our side --------------------------------------------------------------------------
    void indexLocal() {
        for (size_t i = 0; i < records_.size(); ++i) {
            const std::string uid = UidOf(records_[i]);
            if (!uid.empty()) localByUid_.emplace(uid, i);
        }
    }
    const std::string& fingerprintOf(size_t i) {
        auto it = fingerprints_.find(i);
        if (it == fingerprints_.end())
            it = fingerprints_.emplace(i, FingerprintOf(records_[i], lunar_, now_)).first;
        return it->second;
    }

    // --- the pairs the last sync knew ------------------------------------------------------
    void pair(const SyncEntry& e) {
        handledHrefs_.insert(e.href);
        const auto li = localByUid_.find(e.uid);
        const bool here = li != localByUid_.end();
        if (here) handledLocal_.insert(li->second);
        const auto si = server_.find(e.href);
        const bool there = si != server_.end();
        const std::string localFp = here ? fingerprintOf(li->second) : std::string();
        // A record that can no longer be written as an event is left as the server has it.
        const bool changedHere = here && !localFp.empty() && localFp != e.fingerprint;

        if (!there) {
            if (!here) return;  // deleted on both sides
            if (!changedHere) {
                deleteHere(li->second, e);
                return;
            }
            // Changed here, deleted there: the change is kept and the event made again.
            putNew(e.uid, records_[li->second], localFp, e.href, &e);
            return;
        }
        const bool changedThere = si->second != e.etag;
        const Fetched* f = nullptr;
        if (changedThere) {
            const auto fi = fetched_.find(e.href);
            if (fi == fetched_.end()) {
                // Left on the server by an earlier sync (beyond what a record holds) and not
                // changed since, so not fetched again: both sides stay as they are.
                out_.state.others[e.href] = si->second;
                keep(e);
                return;
            }
            f = &fi->second;
        }
        if (f && !f->event.record) {
            // Now beyond what a record holds: both sides are left as they are.
            leftOnServer(e.href, *f);
            keep(e);
            return;
        }
        if (!here) {
            if (!changedThere) {
                const RemoveResult removed = remote_.remove(e.href, e.etag);
                if (removed) {
                    ++out_.report.deletedThere;
                    return;
                }
                // Changed there meanwhile: the next sync brings it back. Refused: it stays
                // there, the next sync asks again.
                keep(e);
                if (removed.refused) notDeleted(e, removed.reason);
                return;
            }
            // Deleted here, changed there: the change is kept and the record comes back.
            add(e.uid, *f->event.record, e.href, *f, e);
            return;
        }
        if (!changedThere && !changedHere) {
            const auto listed = old_.listedUntil.find(e.href);
            if (here && listed != old_.listedUntil.end() &&
                listed->second < static_cast<int>(DateOf(now_)) + kListedDaysAhead - 366) {
                // Its listed days run out in less than nine years: sent again, listed anew.
                const auto text = EventText(records_[li->second], lunar_, now_);
                if (text) {
                    const PutResult put = putEvent(e.href, *text, records_[li->second], e.etag);
                    if (!put.refused && !put.preconditionFailed) {
                        out_.state.entries[e.uid] = {e.uid, e.href, put.etag, e.fingerprint};
                        return;
                    }
                }
            }
            keep(e);
            return;
        }
        if (!changedThere) {
            const auto text = EventText(records_[li->second], lunar_, now_);
            const PutResult put = putEvent(e.href, *text, records_[li->second], e.etag);
            if (put.refused) refusedHere(e.uid, records_[li->second], localFp, put);
            if (put.preconditionFailed || put.refused) {
                keep(e);  // changed there meanwhile: the next sync compares again
                return;
            }
            ++out_.report.sent;
            out_.state.entries[e.uid] = {e.uid, e.href, put.etag, localFp};
            return;
        }
        if (f->fingerprint == localFp) {
            out_.state.entries[e.uid] = {e.uid, e.href, f->etag, localFp};
            return;
        }
        if (!changedHere) {
            update(li->second, e.uid, e.href, *f, e);
            return;
        }
        conflict(li->second, e.uid, e.href, *f, &e);
    }

    // --- what the last sync did not know ---------------------------------------------------
    void newThere(const std::string& href, const std::string& etag) {
        const auto fi = fetched_.find(href);
        if (fi == fetched_.end()) {
            // Unchanged and known: an event left on the server before.
            out_.state.others[href] = etag;
            return;
        }
        const Fetched& f = fi->second;
        if (!f.event.record) {
            leftOnServer(href, f);
            return;
        }
        const std::string& uid = f.event.uid;
        if (out_.state.entries.count(uid) || old_.entries.count(uid)) {
            // A second object with a UID already paired: not one of our records.
            leftOnServer(href, f);
            return;
        }
        const auto li = localByUid_.find(uid);
        if (li != localByUid_.end() && !handledLocal_.count(li->second)) {
            // The same event on both sides with no state for it (the first sync of a folder,
            // or one cut short before it kept its state).
            handledLocal_.insert(li->second);
            const std::string& localFp = fingerprintOf(li->second);
            if (localFp == f.fingerprint || localFp.empty())
                out_.state.entries[uid] = {uid, href, f.etag, f.fingerprint};
            else
                conflict(li->second, uid, href, f, nullptr);
            return;
        }
        add(uid, *f.event.record, href, f, std::nullopt);
    }

    // Gathered, and sent together by sendNew: a first sync sends thousands.
    void newHere(size_t i) {
        if (handledLocal_.count(i)) return;
        const std::string uid = UidOf(records_[i]);
        if (uid.empty() || out_.state.entries.count(uid) || !newUids_.insert(uid).second) return;
        const std::string& fp = fingerprintOf(i);
        if (fp.empty()) {
            // Cannot be written as an event: stays here only, and is said so once.
            notWritable(uid, records_[i]);
            return;
        }
        NewEvent n;
        n.uid = uid;
        n.record = i;
        n.href = remote_.hrefFor(FileNameOf(uid));
        n.text = EventText(records_[i], lunar_, now_);
        if (n.text) new_.push_back(std::move(n));
    }

    void sendNew() {
        std::vector<PutRequest> writes;
        writes.reserve(new_.size());
        for (const NewEvent& n : new_) writes.push_back({n.href, *n.text, ""});
        std::vector<const ScheduleRecord*> records;
        for (const NewEvent& n : new_) records.push_back(&records_[n.record]);
        const std::vector<PutResult> puts = putEvents(writes, records);
        for (size_t k = 0; k < new_.size(); ++k) {
            const NewEvent& n = new_[k];
            madeNew(n.uid, records_[n.record], fingerprintOf(n.record), n.href, nullptr, puts[k]);
        }
    }

    // --- the moves -------------------------------------------------------------------------
    PutResult putEvent(const std::string& href, const std::string& text,
                       const ScheduleRecord& record, const std::string& ifMatch) {
        return putEvents({{href, text, ifMatch}}, {&record}).front();
    }

    // A refused write of a lunar rule is tried once more with the rule kept aside.
    std::vector<PutResult> putEvents(const std::vector<PutRequest>& writes,
                                     const std::vector<const ScheduleRecord*>& records) {
        std::vector<PutResult> puts = remote_.putAll(writes);
        std::vector<PutRequest> again;
        std::vector<size_t> which;
        for (size_t k = 0; k < writes.size(); ++k) {
            if (!puts[k].refused) continue;
            std::string aside = KeepingLunarRuleAside(writes[k].data, *records[k], lunar_, now_);
            if (aside == writes[k].data) continue;
            again.push_back({writes[k].href, std::move(aside), writes[k].ifMatch});
            which.push_back(k);
        }
        if (!again.empty()) {
            std::vector<PutResult> second = remote_.putAll(again);
            for (size_t j = 0; j < which.size(); ++j) {
                PutResult& put = puts[which[j]] = std::move(second[j]);
                if (!put.refused && !put.preconditionFailed)
                    out_.state.listedUntil[again[j].href] =
                        static_cast<int>(DateOf(now_)) + kListedDaysAhead;
            }
        }
        for (size_t k = 0; k < writes.size(); ++k)
            if (!puts[k].refused && !puts[k].preconditionFailed)
                out_.state.written.insert(writes[k].href);
        return puts;
    }

    void keep(const SyncEntry& e) { out_.state.entries[e.uid] = e; }

    // Said once for each version of a record the server refuses.
    void refusedHere(const std::string& uid, const ScheduleRecord& r, const std::string& fp,
                     const PutResult& put) {
        out_.state.refused[uid] = fp;
        const auto it = old_.refused.find(uid);
        if (it != old_.refused.end() && it->second == fp) return;
        const std::string subject = r.text(Field::Subject);
        out_.report.notSent.push_back((subject.empty() ? std::string("（无主题）") : subject) +
                                      "：" + (put.reason.empty() ? "服务器不接受" : put.reason));
    }

    // Said once for as long as the record stays one no event can hold.
    void notWritable(const std::string& uid, const ScheduleRecord& r) {
        out_.state.refused[uid] = "";
        const auto it = old_.refused.find(uid);
        if (it != old_.refused.end() && it->second.empty()) return;
        std::string why;
        const exchange::ExportResult e = exchange::ExportCalendar({r}, lunar_, now_);
        if (!e.skipped.empty()) why = e.skipped.front().reason;
        const std::string subject = r.text(Field::Subject);
        out_.report.notWritable.push_back((subject.empty() ? std::string("（无主题）") : subject) +
                                          "：" + (why.empty() ? "无法写成日历事件" : why));
    }

    // Said once for each version of the event the server will not delete.
    void notDeleted(const SyncEntry& e, const std::string& reason) {
        const std::string mark = "delete " + e.etag;
        out_.state.refused[e.uid] = mark;
        const auto it = old_.refused.find(e.uid);
        if (it != old_.refused.end() && it->second == mark) return;
        std::string subject;
        for (const RemoteObject& o : remote_.fetch({e.href}))
            subject = ReadServerEvent(o.data, lunar_).summary;
        out_.report.notDeleted.push_back((subject.empty() ? std::string("（无主题）") : subject) +
                                         "：" + (reason.empty() ? "服务器不允许删除" : reason));
    }

    void leftOnServer(const std::string& href, const Fetched& f) {
        out_.state.others[href] = f.etag;
        if (old_.reported.count(href) || out_.state.reported.count(href)) return;
        out_.state.reported.insert(href);
        std::string line = f.event.summary.empty() ? std::string("（无主题）") : f.event.summary;
        if (!f.event.reason.empty()) line += "：" + f.event.reason;
        out_.report.leftOnServer.push_back(line);
    }

    // Creates the event of a record at href; when an object is there already (a sync cut
    // short after sending it), the pair is made with it, or a conflict when it says otherwise.
    void putNew(const std::string& uid, const ScheduleRecord& r, const std::string& fp,
                const std::string& href, const SyncEntry* was) {
        const auto text = EventText(r, lunar_, now_);
        if (!text) return;
        madeNew(uid, r, fp, href, was, putEvent(href, *text, r, ""));
    }

    // What the creation of an event came to.
    void madeNew(const std::string& uid, const ScheduleRecord& r, const std::string& fp,
                 const std::string& href, const SyncEntry* was, const PutResult& put) {
        if (put.refused) {
            // The server takes no event of this record: it stays here only, and is offered
            // again at the next sync.
            refusedHere(uid, r, fp, put);
            if (was) keep(*was);
            return;
        }
        if (!put.preconditionFailed) {
            ++out_.report.sent;
            out_.state.entries[uid] = {uid, href, put.etag, fp};
            return;
        }
        std::vector<RemoteObject> objects = remote_.fetch({href});
        if (objects.empty()) {
            if (was) keep(*was);  // gone again meanwhile: the next sync tries once more
            return;
        }
        Fetched f;
        f.etag = objects.front().etag;
        f.event = ReadServerEvent(objects.front().data, lunar_);
        if (!f.event.record || f.event.uid != uid) {
            if (was) keep(*was);
            return;
        }
        f.event.record->setText(Field::Key, uid);
        f.fingerprint = FingerprintOf(*f.event.record, lunar_, now_);
        if (f.fingerprint == fp) {
            out_.state.entries[uid] = {uid, href, f.etag, fp};
            return;
        }
        const auto li = localByUid_.find(uid);
        if (li != localByUid_.end()) conflict(li->second, uid, href, f, was);
    }

    void deleteHere(size_t i, const SyncEntry& e) {
        LocalChange c;
        c.kind = LocalChange::Kind::Delete;
        c.key = records_[i].text(Field::Key);
        c.before = records_[i];
        c.uid = e.uid;
        c.revertTo = e;
        out_.changes.push_back(std::move(c));
    }

    void update(size_t i, const std::string& uid, const std::string& href, const Fetched& f,
                std::optional<SyncEntry> was) {
        LocalChange c;
        c.kind = LocalChange::Kind::Update;
        c.key = records_[i].text(Field::Key);
        c.before = records_[i];
        c.after = *f.event.record;
        c.after.setText(Field::Key, c.key);
        c.after.setImportedUid(records_[i].importedUid());
        // The later reminder of the two, so that a reminder given here is not given again.
        const auto here = records_[i].date(Field::RemindedAt);
        const auto there = c.after.date(Field::RemindedAt);
        if (here && (!there || *there < *here)) c.after.setDate(Field::RemindedAt, *here);
        c.uid = uid;
        c.revertTo = std::move(was);
        out_.changes.push_back(std::move(c));
        out_.state.entries[uid] = {uid, href, f.etag, f.fingerprint};
    }

    void add(const std::string& uid, const ScheduleRecord& r, const std::string& href,
             const Fetched& f, std::optional<SyncEntry> was) {
        LocalChange c;
        c.kind = LocalChange::Kind::Add;
        c.after = r;
        c.after.clear(Field::Key);
        c.after.setImportedUid(uid);
        c.uid = uid;
        c.revertTo = std::move(was);
        out_.changes.push_back(std::move(c));
        out_.state.entries[uid] = {uid, href, f.etag, f.fingerprint};
    }

    // Both sides changed and say different things: the server's version becomes the record,
    // and ours is kept as a new record (and event) marked as the conflict copy. The copy's UID
    // comes from the pair and our content, so a sync cut short makes the same copy again.
    void conflict(size_t i, const std::string& uid, const std::string& href, const Fetched& f,
                  const SyncEntry* was) {
        ++out_.report.conflicts;
        const std::string localFp = fingerprintOf(i);
        update(i, uid, href, f, was ? std::optional<SyncEntry>(*was) : std::nullopt);
        if (localFp.empty()) return;

        const QByteArray hash = QCryptographicHash::hash(
            QByteArray::fromStdString(uid + "\n" + localFp), QCryptographicHash::Sha256);
        const std::string copyUid = "quillet-conflict-" + hash.toHex().left(32).toStdString();
        if (out_.state.entries.count(copyUid) || localByUid_.count(copyUid)) return;
        ScheduleRecord copy = records_[i];
        copy.setText(Field::Subject, ConflictSubject(copy.text(Field::Subject)));
        copy.setImportedUid(copyUid);
        copy.setText(Field::Key, copyUid);
        const std::string copyFp = FingerprintOf(copy, lunar_, now_);
        const int sentBefore = out_.report.sent;
        putNew(copyUid, copy, copyFp, remote_.hrefFor(FileNameOf(copyUid)), nullptr);
        out_.report.sent = sentBefore;  // counted as a conflict, not as a record sent
        LocalChange c;
        c.kind = LocalChange::Kind::Add;
        c.after = copy;
        c.after.clear(Field::Key);
        c.uid = copyUid;
        c.fromServer = false;
        // Kept here even when the server did not take it yet: the next sync sends it.
        out_.changes.push_back(std::move(c));
    }

    const std::vector<ScheduleRecord>& records_;
    const SyncState& old_;
    RemoteCalendar& remote_;
    const LunarYearList& lunar_;
    DateValue now_;
    RemoteSyncResult out_;

    std::map<std::string, std::string> server_;  // href → ETag, as the server has them now
    std::map<std::string, Fetched> fetched_;     // the objects fetched (new or changed)
    std::unordered_map<std::string, size_t> localByUid_;
    std::map<size_t, std::string> fingerprints_;
    std::set<std::string> handledHrefs_;
    std::set<size_t> handledLocal_;

    struct NewEvent {
        std::string uid;
        size_t record = 0;
        std::string href;
        std::optional<std::string> text;
    };
    std::vector<NewEvent> new_;      // records new here, to be sent
    std::set<std::string> newUids_;  // their UIDs (two records of one UID make one event)
};

}  // namespace

RemoteSyncResult SyncWithRemote(const std::vector<ScheduleRecord>& records, const SyncState& state,
                                RemoteCalendar& remote, const LunarYearList& lunar, DateValue now) {
    return Syncer(records, state, remote, lunar, now).run();
}

namespace {

// before: the table's records as they are now (in Browse).
ApplyResult ApplyChanges(ScheduleTable& table, const std::vector<ScheduleRecord>& before,
                         RemoteSyncResult result, const Clock& clock,
                         const std::function<std::string()>& store) {
    ApplyResult out;
    out.report = result.report;
    SyncState& state = result.state;
    if (table.state() != ScheduleTable::State::Browse) {
        // A record is being edited: nothing is changed under it; the next sync does it all.
        for (const LocalChange& c : result.changes) {
            state.syncToken = result.previousSyncToken;
            if (c.revertTo)
                state.entries[c.uid] = *c.revertTo;
            else
                state.entries.erase(c.uid);
        }
        out.report.fetched = out.report.deletedHere = 0;
        out.report.ok = true;
        out.state = std::move(state);
        return out;
    }
    const std::string currentKey = table.isEmpty() ? std::string() : table.text(Field::Key);
    std::vector<ScheduleRecord> after = before;
    std::vector<bool> dropped(after.size(), false);
    std::unordered_map<std::string, size_t> byKey;
    std::unordered_set<std::string> keys, uids;
    for (size_t i = 0; i < after.size(); ++i) {
        byKey.emplace(after[i].text(Field::Key), i);
        keys.insert(after[i].text(Field::Key));
        uids.insert(UidOf(after[i]));
    }
    auto notMade = [&](const LocalChange& c) {
        // The server's changes since the old token are listed again next time.
        state.syncToken = result.previousSyncToken;
        if (c.revertTo)
            state.entries[c.uid] = *c.revertTo;
        else
            state.entries.erase(c.uid);
    };
    uint32_t tick = clock.tickCount();
    std::vector<ScheduleRecord> added;
    bool changed = false;
    for (LocalChange& c : result.changes) {
        if (c.kind == LocalChange::Kind::Add) {
            if (uids.count(c.uid)) continue;  // came in meanwhile (an import): already here
            std::string key;
            do key = MakeRecordKey(c.after.text(Field::Subject), tick++);
            while (!keys.insert(key).second);
            c.after.setText(Field::Key, key);
            uids.insert(c.uid);
            added.push_back(std::move(c.after));
            if (c.fromServer) ++out.report.fetched;
            changed = true;
            continue;
        }
        const auto it = byKey.find(c.key);
        if (it == byKey.end() || dropped[it->second] || !(after[it->second] == c.before)) {
            // Changed by the user since the copy: left for the next sync.
            notMade(c);
            continue;
        }
        if (c.kind == LocalChange::Kind::Update) {
            after[it->second] = std::move(c.after);
            ++out.report.fetched;
        } else {
            dropped[it->second] = true;
            ++out.report.deletedHere;
        }
        changed = true;
    }
    if (changed) {
        std::vector<ScheduleRecord> next;
        next.reserve(after.size() + added.size());
        for (size_t i = 0; i < after.size(); ++i)
            if (!dropped[i]) next.push_back(std::move(after[i]));
        for (ScheduleRecord& r : added) next.push_back(std::move(r));
        table.assign(std::move(next));
        if (!currentKey.empty()) table.locate(currentKey);
        const std::string error = store ? store() : std::string();
        if (!error.empty()) {
            table.assign(before);
            if (!currentKey.empty()) table.locate(currentKey);
            out.report = SyncReport();
            out.report.error = "同步的结果无法保存：" + error;
            return out;
        }
    }
    out.report.ok = true;
    out.state = std::move(state);
    return out;
}

}  // namespace

ApplyResult ApplyLocalChanges(ScheduleTable& table, RemoteSyncResult result, const Clock& clock,
                              const std::function<std::string()>& store) {
    const bool browsing = table.state() == ScheduleTable::State::Browse;
    const std::vector<ScheduleRecord> before =
        browsing ? table.records() : std::vector<ScheduleRecord>();
    const std::string currentKey =
        browsing && !table.isEmpty() ? table.text(Field::Key) : std::string();
    auto failed = [&](const char* what) {
        // Whatever went wrong, the table is as it was and no state is kept.
        if (browsing) {
            table.assign(before);
            if (!currentKey.empty()) table.locate(currentKey);
        }
        ApplyResult out;
        out.report.error = std::string("同步的结果没有用上，日程没有改动") +
                           (what && *what ? std::string("（") + what + "）" : std::string());
        return out;
    };
    try {
        return ApplyChanges(table, before, std::move(result), clock, store);
    } catch (const std::exception& e) {
        return failed(e.what());
    } catch (...) {
        return failed(nullptr);
    }
}

}  // namespace quillet::sync
