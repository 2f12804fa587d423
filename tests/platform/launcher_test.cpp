// What the launcher refuses. Nothing here opens a browser or document: every case is refused
// before the desktop is asked.
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/desktop_launcher.h"

namespace quillet {
namespace {

TEST(LauncherTest, OnlyHttpAndHttpsAddressesAreAllowed) {
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {
        {"http://example.org/help", true},
        {"https://example.org/", true},
        {"  HTTPS://Example.org/x ", true},
        {"http://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"/usr/bin/xterm", false},
        {"example.org", false},
        {"", false},
        {"http://example.org/\nrm", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsAllowedWebAddress(c.address), c.allowed) << c.address;
}

TEST(LauncherTest, RealLauncherRefusesBeforeAskingTheDesktop) {
    QTemporaryDir dir;
    DesktopLauncher launcher;
    for (const char* address : {"file:///etc/passwd", "mailto:a@b", "smb://host/share"}) {
        const LaunchResult r = launcher.openWebAddress(address);
        EXPECT_FALSE(r) << address;
        EXPECT_NE(r.error.find("已拒绝"), std::string::npos);
    }
    EXPECT_FALSE(launcher.openDocument((dir.path() + "/missing.doc").toStdString()));
    EXPECT_FALSE(launcher.openDocument(""));

    const std::string missing = (dir.path() + "/no such program").toStdString();
    const LaunchResult r = launcher.startProgram(missing);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(missing), std::string::npos);

    const QString plain = dir.path() + "/notes.txt";
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(launcher.startProgram(plain.toStdString()));
    EXPECT_FALSE(launcher.startProgram(dir.path().toStdString()));
}

TEST(LauncherTest, ProgramPathIsNotSplitAtBlanks) {
    QTemporaryDir dir;
    // "true" exists, but "true --version" as one path does not.
    DesktopLauncher launcher;
    EXPECT_FALSE(launcher.startProgram("/bin/true --version"));
    EXPECT_TRUE(launcher.startProgram("/bin/true"));
}

}  // namespace
}  // namespace quillet
