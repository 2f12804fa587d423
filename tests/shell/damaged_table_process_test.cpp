// The real program on a private X server with a window manager, started on a user.cds whose
// first leaf page is zeroed and no backup: it must say what it recovered and lost, show the
// records it still reads, keep the damaged file aside as it was, and at exit write neither an
// empty nor a shorter table anywhere. (Before, the damage read as an empty table with nothing
// said, and the exit wrote that empty table over the schedule.)
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <string>
#include <vector>

#include "data/table_files.h"
#include "program_process.h"
#include "x_server.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

bool AnyVisible(const QString& title) {
    const auto ids = test::XDoTool(
        {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"});
    return ids && !ids->trimmed().isEmpty();
}

std::string Bytes(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

TEST(DamagedTableOnADesktop, TheProgramSaysWhatItSalvagedAndNeverWritesLess) {
    test::PrivateXServer x;
    if (!x.start()) GTEST_SKIP() << x.why();

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/program";
    ASSERT_TRUE(test::CopyProgramFolder(QStringLiteral(QUILLET_PROGRAM_FOLDER), folder));
    const QString damaged = QStringLiteral(QUILLET_TABLE_FIXTURES) + "/first-leaf-zeroed.cds";
    ASSERT_TRUE(QFile::copy(damaged, folder + "/user.cds"));
    QFile::setPermissions(folder + "/user.cds", QFile::ReadOwner | QFile::WriteOwner);
    QProcess vq;
    vq.setProcessEnvironment(test::PrivateProgramEnvironment(root.path(), x.display()));
    vq.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vq.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    vq.start(folder + "/vq", {});
    ASSERT_TRUE(vq.waitForStarted(5000));

    // The start-up says so in a notice (beside the one of the missing tray).
    bool said = false;
    for (int waited = 0; waited < 30000 && !said && vq.state() == QProcess::Running;
         waited += 250) {
        QTest::qWait(250);
        said = AnyVisible("Quillet");
    }
    ASSERT_TRUE(said) << "no notice came";
    QTest::qWait(1500);

    // The damaged file is kept aside as it was, and user.cds holds what was recovered.
    const QStringList aside =
        QDir(folder).entryList({"user.cds.damaged-*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(Bytes(folder + "/" + aside[0]), Bytes(damaged));
    std::vector<ScheduleRecord> records;
    ASSERT_TRUE(LoadTableFile(QFile::encodeName(folder + "/user.cds").toStdString(), records));
    EXPECT_EQ(records.size(), 96u);  // 120 written, the first leaf's 24 lost

    // SIGTERM ends it as the tray's exit does, with the table written: still all 96.
    vq.terminate();
    ASSERT_TRUE(vq.waitForFinished(15000));
    records.clear();
    ASSERT_TRUE(LoadTableFile(QFile::encodeName(folder + "/user.cds").toStdString(), records));
    EXPECT_EQ(records.size(), 96u);
    if (QFile::exists(folder + "/user_bak.cds")) {
        records.clear();
        ASSERT_TRUE(
            LoadTableFile(QFile::encodeName(folder + "/user_bak.cds").toStdString(), records));
        EXPECT_EQ(records.size(), 96u);
    }
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
