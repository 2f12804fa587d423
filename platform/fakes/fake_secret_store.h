// FakeSecretStore: an in-memory secret store. Answers come later through the event loop, like
// the real store's; `hold` keeps them back until release(), `noStore` answers as a machine
// without a secret store, `failWith` as a store that refuses. Tests read `secrets` directly.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/secret_store.h"

namespace quillet {

class FakeSecretStore final : public SecretStore {
  public:
    void read(const std::string& server, const std::string& user, Done done) override {
        ++reads;
        answer(std::move(done), [this, key = Key{server, user}] {
            auto it = secrets.find(key);
            if (it == secrets.end()) return SecretAnswer{SecretAnswer::Status::NotFound, {}, {}};
            return SecretAnswer{SecretAnswer::Status::Ok, it->second, {}};
        });
    }
    void write(const std::string& server, const std::string& user, const std::string& secret,
               Done done) override {
        ++writes;
        answer(std::move(done), [this, key = Key{server, user}, secret] {
            secrets[key] = secret;
            return SecretAnswer{SecretAnswer::Status::Ok, {}, {}};
        });
    }
    void remove(const std::string& server, const std::string& user, Done done) override {
        answer(std::move(done), [this, key = Key{server, user}] {
            secrets.erase(key);
            return SecretAnswer{SecretAnswer::Status::Ok, {}, {}};
        });
    }

    // Delivers every held answer now, in order.
    void release() {
        auto now = std::move(held_);
        held_.clear();
        for (auto& deliver : now) deliver();
    }
    size_t heldCount() const { return held_.size(); }

    using Key = std::pair<std::string, std::string>;  // (server, user)
    std::map<Key, std::string> secrets;
    bool hold = false;
    bool noStore = false;
    std::string failWith;  // non-empty: every job fails with this message
    int reads = 0;
    int writes = 0;

  private:
    void answer(Done done, std::function<SecretAnswer()> work) {
        auto deliver = [this, done = std::move(done), work = std::move(work)] {
            if (noStore) return done({SecretAnswer::Status::NoStore, {}, "没有密钥存储"});
            if (!failWith.empty()) return done({SecretAnswer::Status::Failed, {}, failWith});
            done(work());
        };
        if (hold) {
            held_.push_back(std::move(deliver));
            return;
        }
        QTimer::singleShot(0, &context_, std::move(deliver));
    }

    QObject context_;  // answers still queued when the fake goes away are dropped with it
    std::vector<std::function<void()>> held_;
};

}  // namespace quillet
