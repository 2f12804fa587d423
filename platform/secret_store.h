// SecretStore: one password per (server address, user name) in the desktop's secret store,
// read, written and deleted in the background. Every answer comes later through the calling
// thread's event loop, never from inside the call and never after blocking it, also when no
// secret store runs: then the answer says so (NoStore) and the caller asks the user instead.
// The password never goes to a file: there is no fallback to a plain store.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace quillet {

struct SecretAnswer {
    enum class Status {
        Ok,        // done; a read carries the password in `secret`
        NotFound,  // a read found no password for the pair (a delete of nothing is Ok)
        NoStore,   // no secret store runs here, or it did not answer in time
        Failed,    // the store runs but refused or failed (locked, access denied, ...)
    };
    Status status = Status::Failed;
    std::string secret;
    std::string message;  // one Chinese line for the user when NoStore or Failed
};

class SecretStore {
  public:
    using Done = std::function<void(SecretAnswer)>;
    virtual ~SecretStore() = default;
    // `server` is the address as the user typed it, `user` the user name; together they name
    // the password. `done` runs exactly once.
    virtual void read(const std::string& server, const std::string& user, Done done) = 0;
    virtual void write(const std::string& server, const std::string& user,
                       const std::string& secret, Done done) = 0;
    virtual void remove(const std::string& server, const std::string& user, Done done) = 0;
};

// The desktop's store through QtKeychain (the Secret Service or KWallet over D-Bus). A job that
// has no answer after `boundMs` (a store being started by the bus, a daemon that hangs) is
// answered NoStore; its late result is dropped. Build it on a thread with an event loop.
std::unique_ptr<SecretStore> MakeKeychainSecretStore(int boundMs = 25000);

// For command-line tools without their own event loop: runs one job and waits for its answer in
// a local event loop (a QCoreApplication must exist). Never used by the program's windows.
SecretAnswer WaitForSecret(const std::function<void(SecretStore::Done)>& job);

}  // namespace quillet
