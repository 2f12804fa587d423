// Window beacons over local sockets: two beacon objects in one process stand for two copies of
// the program sharing a runtime folder.
#include "platform/socket_beacons.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace quillet {
namespace {

// A socket file with nobody listening, as a copy that crashed leaves it.
bool MakeStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = path.toLocal8Bit();
    if (static_cast<size_t>(p.size()) >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, p.constData(), p.size());
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);  // without listen or unlink: the file stays, connecting is refused
    return ok;
}

class SocketBeaconsTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
};

TEST_F(SocketBeaconsTest, SecondCopyFindsTheFirstAndCannotClaimItsTitle) {
    SocketBeacons first(dir_.path()), second(dir_.path());
    EXPECT_FALSE(second.exists(kRunningTitle));
    ASSERT_TRUE(first.claim(kRunningTitle, {}));
    EXPECT_TRUE(second.exists(kRunningTitle));
    EXPECT_TRUE(first.exists(kRunningTitle));
    EXPECT_FALSE(second.claim(kRunningTitle, {}));
    EXPECT_FALSE(second.exists(kQuittingTitle));  // titles are told apart

    first.release(kRunningTitle);
    EXPECT_FALSE(second.exists(kRunningTitle));
    EXPECT_TRUE(second.claim(kRunningTitle, {}));
}

TEST_F(SocketBeaconsTest, CloseRequestReachesTheHolder) {
    SocketBeacons holder(dir_.path()), asker(dir_.path());
    int closes = 0;
    ASSERT_TRUE(holder.claim(kUpdateProgressTitle, [&] { ++closes; }));
    EXPECT_FALSE(asker.postClose(kQuittingTitle));
    ASSERT_TRUE(asker.postClose(kUpdateProgressTitle));
    QTRY_COMPARE_WITH_TIMEOUT(closes, 1, 3000);
    // A mere look for the title is no close request.
    EXPECT_TRUE(asker.exists(kUpdateProgressTitle));
    QTest::qWait(50);
    EXPECT_EQ(closes, 1);
}

TEST_F(SocketBeaconsTest, HolderMayGiveUpTheTitleInsideItsCloseHandler) {
    SocketBeacons holder(dir_.path()), asker(dir_.path());
    bool closed = false;
    ASSERT_TRUE(holder.claim(kReplacementTitle, [&] {
        holder.release(kReplacementTitle);
        closed = true;
    }));
    ASSERT_TRUE(asker.postClose(kReplacementTitle));
    QTRY_VERIFY_WITH_TIMEOUT(closed, 3000);
    EXPECT_FALSE(asker.exists(kReplacementTitle));
}

TEST_F(SocketBeaconsTest, StaleSocketOfACrashedCopyIsTakenOver) {
    SocketBeacons beacons(dir_.path());
    const QString path = beacons.socketPath(kRunningTitle);
    ASSERT_TRUE(MakeStaleSocket(path));
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(beacons.exists(kRunningTitle));
    EXPECT_FALSE(beacons.postClose(kRunningTitle));
    ASSERT_TRUE(beacons.claim(kRunningTitle, {}));
    SocketBeacons other(dir_.path());
    EXPECT_TRUE(other.exists(kRunningTitle));
}

TEST_F(SocketBeaconsTest, SocketNamesAreShortSafeAndDistinct) {
    SocketBeacons beacons(dir_.path());
    const char* titles[] = {kRunningTitle, kQuittingTitle, kUpdateProgressTitle, kReplacementTitle};
    QStringList names;
    for (const char* t : titles) {
        const QString name = QFileInfo(beacons.socketPath(t)).fileName();
        EXPECT_TRUE(name.startsWith("quillet-"));
        for (QChar c : name) EXPECT_TRUE(c.isLetterOrNumber() || c == '-') << name.toStdString();
        EXPECT_FALSE(names.contains(name));
        names << name;
    }
}

}  // namespace
}  // namespace quillet
