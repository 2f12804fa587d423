// The calendar collection on the server as the two-way sync sees it: a listing of its objects
// with their ETags (all of them, or what changed since a sync token), their bodies, and
// conditional writes. CalDavCalendar speaks it over HTTP; the sync's logic tests use a fake.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace quillet::sync {

// A fault that ends the sync before the table is changed: no connection, a time limit, an
// answer that is not what a CalDAV server sends, a refused password.
class RemoteError : public std::runtime_error {
  public:
    explicit RemoteError(const std::string& message, bool passwordRefused = false)
        : std::runtime_error(message), passwordRefused_(passwordRefused) {}
    bool passwordRefused() const { return passwordRefused_; }

  private:
    bool passwordRefused_;
};

struct RemoteEtag {
    std::string href;  // the object's path on the server, as the server writes it
    std::string etag;
};

struct RemoteListing {
    bool complete = true;  // every object is listed; else only the changes since the token
    std::vector<RemoteEtag> changed;
    std::vector<std::string> removed;  // only in a listing of changes
    std::string syncToken;             // empty when the server offers none
};

struct RemoteObject {
    std::string href;
    std::string etag;
    std::string data;  // the iCalendar text
};

struct PutResult {
    bool preconditionFailed = false;  // If-Match or If-None-Match refused: someone was first
    bool refused = false;  // the server would not take this object (a rule it cannot read)
    std::string reason;    // why, when refused
    std::string etag;      // of the object written; empty when the server gave none
};

struct PutRequest {
    std::string href;
    std::string data;
    std::string ifMatch;
};

struct RemoveResult {
    bool removed = false;  // gone from the server (or gone already)
    bool refused = false;  // the server would not delete this object; it is still there
    std::string reason;    // why, when refused
    // False both when it changed since the ETag given and when it was refused.
    explicit operator bool() const { return removed; }
};

class RemoteCalendar {
  public:
    virtual ~RemoteCalendar() = default;
    // syncToken empty: every object; else the changes since that token (a server that no
    // longer knows the token, or offers no tokens, gives a complete listing instead).
    virtual RemoteListing list(const std::string& syncToken) = 0;
    // The objects that still exist of those asked for.
    virtual std::vector<RemoteObject> fetch(const std::vector<std::string>& hrefs) = 0;
    // The path a new object of this file name gets in the collection.
    virtual std::string hrefFor(const std::string& fileName) const = 0;
    // ifMatch empty: create only (If-None-Match: *); else replace that version only. A refusal
    // of this one object is a result; what ends the whole sync (no answer, a refused password)
    // throws RemoteError.
    virtual PutResult put(const std::string& href, const std::string& data,
                          const std::string& ifMatch) = 0;
    // Several writes at once, the results in the order asked; a fault that ends the sync is
    // thrown once every write under way has its answer. This one writes one after the other.
    virtual std::vector<PutResult> putAll(const std::vector<PutRequest>& writes) {
        std::vector<PutResult> out;
        out.reserve(writes.size());
        for (const PutRequest& w : writes) out.push_back(put(w.href, w.data, w.ifMatch));
        return out;
    }
    // Not removed when the object changed since etag (If-Match refused) or when the server
    // refuses to delete it. An object already gone counts as removed.
    virtual RemoveResult remove(const std::string& href, const std::string& etag) = 0;
};

}  // namespace quillet::sync
