// The shell's windows on a real X server with a real window manager, where what a user sees
// is decided: the main window's place when the program shows it again.
#include <gtest/gtest.h>

#include <QTest>

#include "shell_fixture.h"
#include "x_server.h"

namespace quillet::test {
extern bool gXServerUp;
extern std::string gXServerWhy;
}  // namespace quillet::test

namespace quillet::shell {
namespace {

class ShellOnX : public ShellTest {
  protected:
    // The main window's place as the X server has it ("Position: x,y").
    QString positionOnScreen() {
        const auto geometry =
            test::XDoTool({QStringLiteral("getwindowgeometry"), QString::number(main().winId())});
        if (!geometry) return {};
        for (const QString& line : geometry->split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QStringLiteral("Position:"))) return line.trimmed();
        return {};
    }
};

TEST_F(ShellOnX, OnARealDesktopTheMainWindowComesBackWhereTheUserLeftIt) {
    if (!test::gXServerUp) GTEST_SKIP() << test::gXServerWhy;
    Start();
    main().form1show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    // The user drags the window elsewhere: the window manager moves it.
    const QPoint before = main().pos();
    const QPoint target = before + QPoint(211, 97);
    ASSERT_TRUE(test::XDoTool({QStringLiteral("windowmove"), QString::number(main().winId()),
                               QString::number(target.x()), QString::number(target.y())}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main().pos() != before; }, 5000));
    const QPoint place = main().pos();
    const QString onScreen = positionOnScreen();

    main().close();  // to the tray
    ASSERT_FALSE(main().isVisible());
    fake.tray.handler(TrayActivation::LeftClick);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main()));
    // The window manager has placed it by now; it must have put it where the user had it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main().pos() == place; }, 3000));
    EXPECT_EQ(main().pos(), place);
    // And so says the X server.
    EXPECT_EQ(positionOnScreen(), onScreen);
}

}  // namespace
}  // namespace quillet::shell
