// The real program on a private X server with a window manager and no tray, with a damaged
// alert memory and a damaged lunar year list in its folder: start-up has three things to say,
// and a record falls due a few seconds after the start. The reminder must rise while those
// notices are still open and unanswered; a start-up box that waited for its answer held back
// every reminder until somebody came. The process gets a private home and runtime folder and
// no session bus or sound server of the user's.
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "core/date_value.h"
#include "data/schedule_record.h"
#include "data/table_files.h"
#include "program_process.h"
#include "x_server.h"

namespace quillet {
namespace {

// The visible windows with exactly this title.
int VisibleWindows(const QString& title) {
    const auto ids = test::XDoTool(
        {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"});
    if (!ids || ids->isEmpty()) return 0;
    return static_cast<int>(ids->split('\n', Qt::SkipEmptyParts).size());
}

TEST(StartUpNoticesOnADesktop, TheReminderRisesWhileTheStartUpNoticesAreOpen) {
    test::PrivateXServer x;
    if (!x.start()) GTEST_SKIP() << x.why();

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.path() + "/program";
    ASSERT_TRUE(test::CopyProgramFolder(QStringLiteral(QUILLET_PROGRAM_FOLDER), folder, "RL.txt"));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("vqalerts.txt", "not an alert memory\n");
    // The 2010 line twice: every day after it would be a year off.
    write("vqdown/RL.txt",
          "2010-02-14:2010-01-01\r\n2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n"
          "2010[0]1,0,1,0,1,0,0,1,0,1,0,1,x\r\n");

    // A one-off record due a few seconds after the start, before the first scan tick.
    const QDateTime due = QDateTime::currentDateTime().addSecs(4);
    {
        ScheduleTable t;
        t.append();
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, "Dentist");
        const DateValue day = EncodeDate(due.date().year(), due.date().month(), due.date().day());
        t.setDate(Field::StartDate, day);
        t.setDate(Field::EndDate, day);
        t.setDate(Field::Time,
                  EncodeTime(due.time().hour(), due.time().minute(), due.time().second()));
        t.setText(Field::Key, MakeRecordKey("Dentist", 1));
        t.post();
        ASSERT_TRUE(WriteTableFile(QFile::encodeName(folder + "/user.cds").toStdString(), t));
    }

    QProcess vq;
    vq.setProcessEnvironment(test::PrivateProgramEnvironment(root.path(), x.display()));
    vq.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vq.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    vq.start(folder + "/vq", {});
    ASSERT_TRUE(vq.waitForStarted(5000));

    // Nobody answers anything. The notices come up (the alert memory, the lunar list, no tray)
    // and the reminder rises over them at the first scan, about ten seconds in.
    int notices = 0;
    bool rose = false;
    for (int waited = 0; waited < 40000 && !rose && vq.state() == QProcess::Running;
         waited += 250) {
        QTest::qWait(250);
        notices = VisibleWindows("Quillet");
        rose = VisibleWindows("日程提醒:") > 0;
    }
    EXPECT_TRUE(rose) << "no reminder while " << notices << " start-up notices were open";
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(VisibleWindows("Quillet"), 3) << "the notices went away unanswered";

    vq.terminate();
    if (!vq.waitForFinished(10000)) {
        vq.kill();
        vq.waitForFinished(5000);
    }
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
