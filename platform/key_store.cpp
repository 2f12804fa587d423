#include "platform/key_store.h"

#include <array>
#include <utility>

#include "core/text.h"

namespace quillet {

namespace {

constexpr std::array<std::pair<RootKey, const char*>, 7> kRoots{{
    {RootKey::ClassesRoot, "HKEY_CLASSES_ROOT"},
    {RootKey::CurrentUser, "HKEY_CURRENT_USER"},
    {RootKey::LocalMachine, "HKEY_LOCAL_MACHINE"},
    {RootKey::Users, "HKEY_USERS"},
    {RootKey::PerformanceData, "HKEY_PERFORMANCE_DATA"},
    {RootKey::CurrentConfig, "HKEY_CURRENT_CONFIG"},
    {RootKey::DynData, "HKEY_DYN_DATA"},
}};

}  // namespace

std::optional<RootKey> RootKeyFromName(const std::string& name) {
    const std::string trimmed = Trim(name);
    for (const auto& [root, text] : kRoots)
        if (trimmed == text) return root;
    return std::nullopt;
}

const char* RootKeyName(RootKey root) {
    for (const auto& [r, text] : kRoots)
        if (r == root) return text;
    return "";
}

std::string NormalizeKeyPath(const std::string& keyPath) {
    // "Software\\Run\\" and "software\\run" name the same key.
    std::string lower = LowerAscii(keyPath);
    while (!lower.empty() && lower.back() == '\\') lower.pop_back();
    size_t start = 0;
    while (start < lower.size() && lower[start] == '\\') ++start;
    return lower.substr(start);
}

std::string RegistryReadValue(const KeyStore& store, const std::string& rootName,
                              const std::string& keyPath, const std::string& name) {
    const auto root = RootKeyFromName(rootName);
    if (!root || !store.keyExists(*root, keyPath)) return {};
    return store.value(*root, keyPath, name).value_or(std::string{});
}

KeyWriteResult RegistryWriteValue(KeyStore& store, const std::string& rootName,
                                  const std::string& keyPath, const std::string& name,
                                  const std::string& data) {
    const auto root = RootKeyFromName(rootName);
    if (!root) return KeyWriteResult::NoRoot;
    if (store.keyExists(*root, keyPath)) {
        // A missing value reads as empty text, so writing empty text over nothing is no change.
        const std::string current = store.value(*root, keyPath, name).value_or(std::string{});
        if (LowerAscii(Trim(current)) == LowerAscii(Trim(data))) return KeyWriteResult::Unchanged;
    }
    return store.setValue(*root, keyPath, name, data) ? KeyWriteResult::Written
                                                      : KeyWriteResult::Failed;
}

}  // namespace quillet
