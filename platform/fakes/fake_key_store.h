// FakeKeyStore: an in-memory key store; tests read and seed its values directly.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "platform/key_store.h"

namespace quillet {

class FakeKeyStore final : public KeyStore {
  public:
    bool keyExists(RootKey root, const std::string& keyPath) const override {
        return keys_.count({root, NormalizeKeyPath(keyPath)}) > 0;
    }
    std::optional<std::string> value(RootKey root, const std::string& keyPath,
                                     const std::string& name) const override {
        auto key = keys_.find({root, NormalizeKeyPath(keyPath)});
        if (key == keys_.end()) return std::nullopt;
        auto v = key->second.find(NormalizeKeyPath(name));
        if (v == key->second.end()) return std::nullopt;
        return v->second;
    }
    bool setValue(RootKey root, const std::string& keyPath, const std::string& name,
                  const std::string& data) override {
        ++writeCount;
        if (failWrites) return false;
        keys_[{root, NormalizeKeyPath(keyPath)}][NormalizeKeyPath(name)] = data;
        return true;
    }
    // Creates an empty key (a key that exists without the value).
    void createKey(RootKey root, const std::string& keyPath) {
        keys_[{root, NormalizeKeyPath(keyPath)}];
    }

    // The autorun entry as stored, nothing when absent.
    std::optional<std::string> autorun() const {
        return value(RootKey::LocalMachine, kAutorunKey, kAutorunValue);
    }

    int writeCount = 0;       // calls of setValue, failed ones included
    bool failWrites = false;  // makes every write fail, like a key without write rights

  private:
    std::map<std::pair<RootKey, std::string>, std::map<std::string, std::string>> keys_;
};

}  // namespace quillet
