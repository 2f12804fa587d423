// The listening tests: a private sound server with a null sink is started before any sound
// is touched, and the process plays through it alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "null_sink.h"

namespace quillet::test {
NullSinkServer* gSoundServer = nullptr;
bool gSoundServerUp = false;
}  // namespace quillet::test

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery at build time lists the tests only: no server for that.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    auto server = std::make_unique<quillet::test::NullSinkServer>();
    quillet::test::gSoundServer = server.get();
    if (!listing) {
        quillet::test::gSoundServerUp = server->start();
        // Every sound of this process goes to that server, never to the user's.
        if (quillet::test::gSoundServerUp) qputenv("PULSE_SERVER", server->address().toUtf8());
    }
    const int result = RUN_ALL_TESTS();
    server.reset();
    return result;
}
