// FakeSyncService: records every job with the account and password it was given and keeps its
// answer back until the test gives it (busy() meanwhile), as the real service answers later.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sync/sync_service.h"

namespace quillet::shell {

class FakeSyncService final : public SyncService {
  public:
    struct Call {
        SyncAccount account;
        std::string password;
    };
    void discover(const SyncAccount& account, const std::string& password,
                  std::function<void(std::vector<CalendarChoice>, SyncReport)> done) override {
        discovers.push_back({account, password});
        pendingDiscover_ = std::move(done);
    }
    void syncNow(const SyncAccount& account, const std::string& password,
                 std::function<void(SyncReport)> done) override {
        syncs.push_back({account, password});
        pendingSync_ = std::move(done);
    }
    bool busy() const override { return pendingSync_ || pendingDiscover_; }

    void answerSync(const SyncReport& report) {
        auto done = std::move(pendingSync_);
        pendingSync_ = nullptr;
        if (done) done(report);
    }
    void answerDiscover(std::vector<CalendarChoice> found, const SyncReport& report) {
        auto done = std::move(pendingDiscover_);
        pendingDiscover_ = nullptr;
        if (done) done(std::move(found), report);
    }
    static SyncReport Ok() {
        SyncReport r;
        r.ok = true;
        return r;
    }
    static SyncReport Fault(const std::string& error, bool refused = false) {
        SyncReport r;
        r.error = error;
        r.passwordRefused = refused;
        return r;
    }

    std::vector<Call> syncs, discovers;

  private:
    std::function<void(SyncReport)> pendingSync_;
    std::function<void(std::vector<CalendarChoice>, SyncReport)> pendingDiscover_;
};

// Hands the shell a service that forwards to a fake the test keeps.
class ForwardingSync final : public SyncService {
  public:
    explicit ForwardingSync(SyncService& to) : to_(to) {}
    void discover(const SyncAccount& a, const std::string& p,
                  std::function<void(std::vector<CalendarChoice>, SyncReport)> d) override {
        to_.discover(a, p, std::move(d));
    }
    void syncNow(const SyncAccount& a, const std::string& p,
                 std::function<void(SyncReport)> d) override {
        to_.syncNow(a, p, std::move(d));
    }
    bool busy() const override { return to_.busy(); }

  private:
    SyncService& to_;
};

}  // namespace quillet::shell
