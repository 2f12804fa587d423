// The real program on a copy of the program folder in which FIFOs stand for vq.ini and the
// version files: start-up must get through to its first roll-forward, which writes user.cds
// anew. Reading any of them used to block start-up for ever. The process gets a private home
// and runtime folder and no display, sound server or session bus of the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The inode of a file, 0 when there is none: an atomic rewrite gives the name a new one.
ino_t InodeOf(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

bool IsFifo(const QString& file) {
    struct stat st {};
    return ::lstat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(SpecialFilesProcess, FifosInPlaceOfSettingsAndVersionFilesDoNotStopStartUp) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/program";
    const QString from = QStringLiteral(QUILLET_PROGRAM_FOLDER);
    ASSERT_TRUE(QDir().mkpath(folder + "/vqdown"));
    for (const char* name : {"vq", "vq.wav", "field_load.cds", "user.cds"})
        ASSERT_TRUE(QFile::copy(from + "/" + name, folder + "/" + name)) << name;
    for (const char* name : {"vq.ini", "vqdown/版本.txt", "vqdown/新版本.txt"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/" + QString::fromUtf8(name)), 0600), 0);
    for (const char* sub : {"home", "run"}) QDir(root.path()).mkpath(sub);
    QFile::setPermissions(root.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root.path() + "/home");
    env.insert("XDG_RUNTIME_DIR", root.path() + "/run");
    env.insert("XDG_CONFIG_HOME", root.path() + "/home/.config");
    env.insert("XDG_DATA_HOME", root.path() + "/home/.local/share");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root.path() + "/no-bus");
    env.insert("PULSE_SERVER", "unix:" + root.path() + "/no-sound");

    const QString table = folder + "/user.cds";
    const ino_t shipped = InodeOf(table);
    QProcess vq;
    vq.setProcessEnvironment(env);
    vq.setWorkingDirectory(folder);
    vq.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vq.start(folder + "/vq", {});
    ASSERT_TRUE(vq.waitForStarted(5000));

    QDeadlineTimer deadline(20000);
    while (InodeOf(table) == shipped && !deadline.hasExpired() && vq.state() == QProcess::Running)
        QTest::qWait(100);
    const bool rolled = InodeOf(table) != shipped && InodeOf(table) != 0;
    // Without a tray the program now waits on its message saying so: it is ended here.
    vq.kill();
    vq.waitForFinished(5000);
    EXPECT_TRUE(rolled) << "start-up did not reach its first roll-forward";
    // Nothing was written over the FIFOs.
    for (const char* name : {"vq.ini", "vqdown/版本.txt", "vqdown/新版本.txt"})
        EXPECT_TRUE(IsFifo(folder + "/" + QString::fromUtf8(name))) << name;
}

}  // namespace
