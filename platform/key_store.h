// KeyStore: a small hierarchical store of string values addressed like the registry (root key,
// backslash-separated key path, value name). RegistryReadValue/RegistryWriteValue give it the
// exact semantics the program relies on for its autorun entry; stores only keep the values.
#pragma once

#include <optional>
#include <string>

namespace quillet {

enum class RootKey {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    PerformanceData,
    CurrentConfig,
    DynData,
};

// The root named by the text: trimmed of blanks, then compared exactly (case matters) with
// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS",
// "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA". Any other text names none.
std::optional<RootKey> RootKeyFromName(const std::string& name);
const char* RootKeyName(RootKey root);

// Key paths and value names compare ignoring ASCII case, as the registry does; stores use this
// to normalise them.
std::string NormalizeKeyPath(const std::string& keyPath);

class KeyStore {
  public:
    virtual ~KeyStore() = default;
    virtual bool keyExists(RootKey root, const std::string& keyPath) const = 0;
    // The named value of an existing key, nothing when the key or the value is missing.
    virtual std::optional<std::string> value(RootKey root, const std::string& keyPath,
                                             const std::string& name) const = 0;
    // Stores the value, creating the key when needed. False when it could not be stored.
    virtual bool setValue(RootKey root, const std::string& keyPath, const std::string& name,
                          const std::string& data) = 0;
};

// Reads a string value; empty text when the root name is unknown or the key or value missing.
std::string RegistryReadValue(const KeyStore& store, const std::string& rootName,
                              const std::string& keyPath, const std::string& name);

enum class KeyWriteResult {
    NoRoot,     // the root name is unknown: nothing read or written
    Unchanged,  // the stored text already equals the data, trimmed and lower-cased
    Written,
    Failed,  // the store could not keep it
};

// Writes a string value unless the key exists and its value, trimmed and lower-cased, equals the
// data trimmed and lower-cased.
KeyWriteResult RegistryWriteValue(KeyStore& store, const std::string& rootName,
                                  const std::string& keyPath, const std::string& name,
                                  const std::string& data);

// Where the program keeps its autorun entry.
inline constexpr const char* kAutorunRoot = "HKEY_LOCAL_MACHINE";
inline constexpr const char* kAutorunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kAutorunValue = "zowvq";

}  // namespace quillet
