// The registry semantics of the key store, checked against the in-memory store.
#include "platform/key_store.h"

#include <gtest/gtest.h>

#include "platform/fakes/fake_key_store.h"

namespace quillet {
namespace {

TEST(KeyStoreTest, RootNamesAreTrimmedAndCaseSensitive) {
    struct Case {
        const char* name;
        std::optional<RootKey> root;
    } cases[] = {
        {"HKEY_LOCAL_MACHINE", RootKey::LocalMachine},
        {"  HKEY_CURRENT_USER ", RootKey::CurrentUser},
        {"HKEY_CLASSES_ROOT", RootKey::ClassesRoot},
        {"HKEY_USERS", RootKey::Users},
        {"HKEY_PERFORMANCE_DATA", RootKey::PerformanceData},
        {"HKEY_CURRENT_CONFIG", RootKey::CurrentConfig},
        {"HKEY_DYN_DATA", RootKey::DynData},
        {"hkey_local_machine", std::nullopt},
        {"HKLM", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(RootKeyFromName(c.name), c.root) << c.name;
}

TEST(KeyStoreTest, ReadGivesEmptyTextForMissingKeyValueOrUnknownRoot) {
    FakeKeyStore store;
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, kAutorunKey, kAutorunValue), "");
    store.setValue(RootKey::LocalMachine, kAutorunKey, kAutorunValue, "\"/opt/q/vq\"");
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, kAutorunKey, kAutorunValue), "\"/opt/q/vq\"");
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot, kAutorunKey, "other"), "");
    EXPECT_EQ(RegistryReadValue(store, "hkey_local_machine", kAutorunKey, kAutorunValue), "");
    // Key paths and value names ignore case, as in the registry.
    EXPECT_EQ(RegistryReadValue(store, kAutorunRoot,
                                "software\\microsoft\\windows\\currentversion\\run", "ZOWVQ"),
              "\"/opt/q/vq\"");
}

TEST(KeyStoreTest, WriteOnlyWhenTrimmedLowerCasedTextDiffers) {
    struct Case {
        const char* stored;  // nullptr: key missing
        const char* data;
        KeyWriteResult result;
    } cases[] = {
        {nullptr, "", KeyWriteResult::Written},  // a missing key is created even for empty text
        {nullptr, "\"/a/vq\"", KeyWriteResult::Written},
        {"\"/a/vq\"", "\"/a/vq\"", KeyWriteResult::Unchanged},
        {"\"/A/VQ\"", " \"/a/vq\" ", KeyWriteResult::Unchanged},
        {"\"/a/vq\"", "", KeyWriteResult::Written},
        {"", "  ", KeyWriteResult::Unchanged},
        {"\"/a/vq\"", "\"/b/vq\"", KeyWriteResult::Written},
    };
    for (const auto& c : cases) {
        FakeKeyStore store;
        if (c.stored) store.setValue(RootKey::LocalMachine, kAutorunKey, kAutorunValue, c.stored);
        const int before = store.writeCount;
        EXPECT_EQ(RegistryWriteValue(store, kAutorunRoot, kAutorunKey, kAutorunValue, c.data),
                  c.result)
            << (c.stored ? c.stored : "(none)") << " <- " << c.data;
        const bool wrote = store.writeCount > before;
        EXPECT_EQ(wrote, c.result == KeyWriteResult::Written);
        if (wrote) {
            EXPECT_EQ(store.autorun(), std::string(c.data));
        }
    }
}

TEST(KeyStoreTest, ExistingKeyWithoutTheValueReadsAsEmpty) {
    FakeKeyStore store;
    store.createKey(RootKey::LocalMachine, kAutorunKey);
    EXPECT_EQ(RegistryWriteValue(store, kAutorunRoot, kAutorunKey, kAutorunValue, ""),
              KeyWriteResult::Unchanged);
    EXPECT_EQ(RegistryWriteValue(store, kAutorunRoot, kAutorunKey, kAutorunValue, "\"/a/vq\""),
              KeyWriteResult::Written);
}

TEST(KeyStoreTest, UnknownRootWritesNothingAndFailedWriteIsReported) {
    FakeKeyStore store;
    EXPECT_EQ(RegistryWriteValue(store, "HKEY_local_machine", kAutorunKey, kAutorunValue, "x"),
              KeyWriteResult::NoRoot);
    EXPECT_EQ(store.writeCount, 0);
    store.failWrites = true;
    EXPECT_EQ(RegistryWriteValue(store, kAutorunRoot, kAutorunKey, kAutorunValue, "x"),
              KeyWriteResult::Failed);
    EXPECT_FALSE(store.autorun());
}

}  // namespace
}  // namespace quillet
