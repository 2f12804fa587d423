// The Qt media player with files that cannot play: it must say so and never hang.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/qt_media_player.h"

namespace quillet {
namespace {

TEST(QtMediaPlayerTest, MissingFileIsReportedAtOnce) {
    QTemporaryDir dir;
    QtMediaPlayer player;
    EXPECT_EQ(player.mode(), MediaMode::NotOpen);
    const std::string missing = (dir.path() + "/gone.wav").toStdString();
    EXPECT_FALSE(player.open(missing));
    EXPECT_NE(player.lastError().find(missing), std::string::npos);
    EXPECT_EQ(player.mode(), MediaMode::NotOpen);
    player.play();  // harmless
    EXPECT_EQ(player.mode(), MediaMode::NotOpen);
    player.stop();
    player.close();
    EXPECT_EQ(player.fileName(), "");
}

TEST(QtMediaPlayerTest, DamagedFileEndsInAnErrorNotAHang) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/broken.wav";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF\x10\x00\x00\x00WAVEjunkjunkjunkjunk", 28);
    }
    QtMediaPlayer player;
    std::string reported;
    player.setErrorHandler([&](const std::string& e) { reported = e; });
    ASSERT_TRUE(player.open(path.toStdString()));
    EXPECT_EQ(player.fileName(), path.toStdString());
    player.play();
    QElapsedTimer timer;
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(player.mode() != MediaMode::Playing || !reported.empty(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!reported.empty(), 10000);
    EXPECT_EQ(player.mode(), MediaMode::NotOpen);
    EXPECT_FALSE(player.lastError().empty());
}

}  // namespace
}  // namespace quillet
