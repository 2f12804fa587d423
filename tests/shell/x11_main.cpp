// The tests on a real X server: a private Xvfb with openbox is started before the application
// connects, and every window of the process lives there alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "x_server.h"

namespace quillet::test {
bool gXServerUp = false;
std::string gXServerWhy;
}  // namespace quillet::test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test discovery at build time lists the tests only: no server and no display for that.
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    auto server = std::make_unique<quillet::test::PrivateXServer>();
    if (!listing) {
        quillet::test::gXServerUp = server->start();
        quillet::test::gXServerWhy = server->why();
    }
    qputenv("QT_QPA_PLATFORM", quillet::test::gXServerUp ? "xcb" : "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        result = RUN_ALL_TESTS();
    }
    server.reset();
    return result;
}
