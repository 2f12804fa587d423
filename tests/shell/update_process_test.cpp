// The update with real processes: the program runs from a copy of the program folder, newvq is
// started beside it, and the running copy must end before the new vq takes over. Each process
// gets a private home and runtime folder (so the beacons, the autorun entry and the settings
// are the test's own) and no display, sound server or session bus of the user's.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>

#include "lifecycle/names.h"
#include "platform/socket_beacons.h"
#include "program_process.h"

namespace quillet::shell {

using namespace quillet::lifecycle;
namespace {

bool CopyTree(const QString& from, const QString& to) {
    const QFileInfo info(from);
    if (info.isDir()) {
        if (!QDir().mkpath(to)) return false;
        for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
            if (!CopyTree(from + "/" + name, to + "/" + name)) return false;
        return true;
    }
    return QFile::copy(from, to);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(100);
    }
    return true;
}

class UpdateProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.path() + "/program";
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name :
             {"vq", "vq.wav", "vq.ini", "field_load.cds", "user.cds", "vqdown", "pictures"}) {
            const QString from = QStringLiteral(QUILLET_PROGRAM_FOLDER "/") + name;
            if (QFileInfo::exists(from)) {
                ASSERT_TRUE(CopyTree(from, folder + "/" + name)) << name;
            }
        }
        ASSERT_TRUE(QFileInfo(folder + "/vq").isExecutable());
        env = test::PrivateProgramEnvironment(root.path());
    }
    void TearDown() override {
        // A copy started by another one is not our child: end it by its request, or find it.
        if (beacons.exists(std::string(kInstanceTitle))) {
            beacons.postClose(std::string(kEndForUpdateTitle));
            WaitFor([&] { return !beacons.exists(std::string(kInstanceTitle)); }, 10000);
        }
        KillProgramsOfTheFolder();
        for (QProcess* p : {&old, &updater})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }
    // Processes whose executable is this test's vq or newvq (possibly deleted by now).
    void KillProgramsOfTheFolder() {
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString dir = it.next();
            bool isPid = false;
            const qint64 pid = QFileInfo(dir).fileName().toLongLong(&isPid);
            if (!isPid) continue;
            const QString exe = QFile::symLinkTarget(dir + "/exe");
            if (exe.startsWith(folder + "/vq") || exe.startsWith(folder + "/newvq"))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    void Run(QProcess& p, const QString& program) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted(5000)) << program.toStdString();
    }

    QTemporaryDir root;
    QString folder;
    QProcessEnvironment env;
    SocketBeacons beacons{root.path() + "/run"};
    QProcess old;
    QProcess updater;
};

TEST_F(UpdateProcess, TheRunningCopyEndsBeforeTheNewOneTakesOver) {
    Run(old, folder + "/vq");
    ASSERT_TRUE(WaitFor([&] { return beacons.exists(std::string(kInstanceTitle)); }, 20000))
        << "the program did not come up";
    const QByteArray program = [&] {
        QFile f(folder + "/vq");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(QFile::copy(folder + "/vq", folder + "/newvq"));

    Run(updater, folder + "/newvq");
    // The old copy is ended by the update (its exit writes its files as usual)...
    ASSERT_TRUE(old.waitForFinished(20000)) << "the old copy kept running";
    EXPECT_EQ(old.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(old.exitCode(), 0);
    // ...then the replacement puts itself in place, starts it and ends.
    ASSERT_TRUE(WaitFor([&] { return updater.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(updater.exitCode(), 0);
    // The new vq cleans newvq up and is the one running copy.
    ASSERT_TRUE(WaitFor([&] { return !QFileInfo::exists(folder + "/newvq"); }, 20000))
        << "newvq was not cleaned up";
    EXPECT_TRUE(beacons.exists(std::string(kInstanceTitle)));
    QFile installed(folder + "/vq");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(installed.readAll() == program);
    EXPECT_TRUE(QFileInfo(folder + "/vq").isExecutable());

    EXPECT_TRUE(beacons.postClose(std::string(kEndForUpdateTitle)));
    EXPECT_TRUE(WaitFor([&] { return !beacons.exists(std::string(kInstanceTitle)); }, 10000));
}

}  // namespace
}  // namespace quillet::shell
