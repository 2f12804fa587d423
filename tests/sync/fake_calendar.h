// A calendar collection in memory for the sync's logic tests: ETags that change with every
// write, sync tokens over a log of changes (or none, as servers without sync-collection), the
// conditional writes of a CalDAV server, and a fault after a given number of writes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sync/remote_calendar.h"

namespace quillet::sync::testing {

class FakeCalendar final : public RemoteCalendar {
  public:
    bool offersTokens = true;
    // As servers whose listing of changes leaves out objects made and deleted since the token.
    bool omitsShortLived = false;
    bool refusesRscale = false;          // as servers whose rule parser predates RSCALE
    std::string refuseContaining;        // objects with this text are refused (as with a 500)
    std::string refuseDeleteContaining;  // deletes of objects with this text are refused
    int writesBeforeFault = -1;          // >= 0: that many writes succeed, then every request fails
    int writes = 0;
    int requests = 0;

    RemoteListing list(const std::string& token) override {
        request();
        RemoteListing out;
        if (offersTokens) out.syncToken = "t" + std::to_string(log_.size());
        const bool known = offersTokens && token.size() > 1 && token[0] == 't' &&
                           std::stoul(token.substr(1)) <= log_.size();
        if (!known) {
            for (const auto& [href, o] : objects) out.changed.push_back({href, o.etag});
            return out;
        }
        out.complete = false;
        const size_t from = std::stoul(token.substr(1));
        std::map<std::string, bool> touched;
        for (size_t i = from; i < log_.size(); ++i) touched[log_[i]] = true;
        for (const auto& [href, _] : touched) {
            const auto it = objects.find(href);
            if (it != objects.end()) {
                out.changed.push_back({href, it->second.etag});
                continue;
            }
            if (omitsShortLived && !existedAt(href, from)) continue;
            out.removed.push_back(href);
        }
        return out;
    }
    std::vector<RemoteObject> fetch(const std::vector<std::string>& hrefs) override {
        request();
        std::vector<RemoteObject> out;
        for (const std::string& h : hrefs)
            if (const auto it = objects.find(h); it != objects.end()) out.push_back(it->second);
        return out;
    }
    std::string hrefFor(const std::string& name) const override { return "/cal/" + name; }
    PutResult put(const std::string& href, const std::string& data,
                  const std::string& ifMatch) override {
        write();
        PutResult r;
        if ((refusesRscale && data.find("\nRRULE:RSCALE") != std::string::npos) ||
            (!refuseContaining.empty() && data.find(refuseContaining) != std::string::npos)) {
            r.refused = true;
            r.reason = "服务器回答了错误 500";
            return r;
        }
        const auto it = objects.find(href);
        if (ifMatch.empty() ? it != objects.end()
                            : (it == objects.end() || it->second.etag != ifMatch)) {
            r.preconditionFailed = true;
            return r;
        }
        r.etag = store(href, data);
        return r;
    }
    RemoveResult remove(const std::string& href, const std::string& etag) override {
        write();
        RemoveResult r;
        const auto it = objects.find(href);
        if (it == objects.end()) {
            r.removed = true;
            return r;
        }
        if (it->second.etag != etag) return r;
        if (!refuseDeleteContaining.empty() &&
            it->second.data.find(refuseDeleteContaining) != std::string::npos) {
            r.refused = true;
            r.reason = "服务器回答了错误 403";
            return r;
        }
        objects.erase(it);
        log_.push_back(href);
        exists_.push_back(false);
        r.removed = true;
        return r;
    }

    // Another client's writes.
    std::string store(const std::string& href, const std::string& data) {
        const std::string etag = "\"e" + std::to_string(++etags_) + "\"";
        objects[href] = {href, etag, data};
        log_.push_back(href);
        exists_.push_back(true);
        return etag;
    }

    std::map<std::string, RemoteObject> objects;

  private:
    // Whether the object was there after the first `at` changes of the log.
    bool existedAt(const std::string& href, size_t at) const {
        bool there = false;
        for (size_t i = 0; i < at; ++i)
            if (log_[i] == href) there = exists_[i];
        return there;
    }
    void request() {
        ++requests;
        if (writesBeforeFault >= 0 && writes >= writesBeforeFault)
            throw RemoteError("服务器没有及时回答");
    }
    void write() {
        request();
        ++writes;
    }
    std::vector<std::string> log_;
    std::vector<bool> exists_;  // of the object after each change of the log
    int etags_ = 0;
};

}  // namespace quillet::sync::testing
