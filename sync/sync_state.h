// What a folder's last sync left in step: for every record on the server its UID, the object's
// path and ETag and the fingerprint of the content both sides held; the events left on the
// server that no record can hold; the server's sync token. Kept as a small JSON file beside
// the table, replaced whole and crash-safely. It holds no password.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillet::sync {

struct SyncEntry {
    std::string uid;
    std::string href;
    std::string etag;
    std::string fingerprint;  // of the content last in step
    friend bool operator==(const SyncEntry&, const SyncEntry&) = default;
};

struct SyncState {
    std::string calendarUrl;  // the state belongs to this calendar and user only
    std::string user;
    std::string syncToken;
    std::map<std::string, SyncEntry> entries;   // by UID
    std::map<std::string, std::string> others;  // events left on the server: href → ETag
    std::set<std::string> reported;             // their hrefs, listed once already
    // The objects this sync wrote after it took the token: each is in the next listing of
    // changes unless it is gone (some servers leave out what came and went since a token).
    std::set<std::string> written;
    // Events sent with their rule kept aside and its days listed: href → the last day listed
    // (sent again, the list renewed, once it comes within nine years).
    std::map<std::string, int> listedUntil;
    // Records the server refused, by UID: the fingerprint of the version refused and said.
    std::map<std::string, std::string> refused;
};

// The state of the folder for this calendar and user; an empty one when there is none yet,
// when it is for another calendar or user, or when the file cannot be read (a state that is
// lost only costs a comparison of every event: the UIDs and contents find the pairs again).
SyncState LoadSyncState(const std::filesystem::path& file, const std::string& calendarUrl,
                        const std::string& user);
// "" when written, else the error text.
std::string SaveSyncState(const std::filesystem::path& file, const SyncState& state);

}  // namespace quillet::sync
