// The private bus and keyring of the secret store tests (started in secret_store_main.cpp).
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace quillet::testing {

inline constexpr const char* kKeyringPassword = "keyring-test-unlock";

struct SecretStoreEnv {
    bool startBus();
    bool startKeyring();
    ~SecretStoreEnv() {
        keyring.kill();
        keyring.waitForFinished(3000);
        bus.kill();
        bus.waitForFinished(3000);
    }

    QTemporaryDir home;  // HOME, XDG folders and the bus socket
    QString address;     // of the private bus, once started
    QProcess bus;
    QProcess keyring;
    bool withKeyring = true;
};

extern SecretStoreEnv* gSecretStoreEnv;

}  // namespace quillet::testing
