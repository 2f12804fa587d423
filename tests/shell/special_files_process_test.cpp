// The real program on a copy of the program folder in which FIFOs stand for vq.ini and the
// version files: start-up must get through to its first roll-forward, which moves a daily
// record of the past on and writes it to user.cds. Reading any of them used to block start-up for
// ever. The process gets a private home and runtime folder and no display, sound server or session
// bus of the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "core/date_value.h"
#include "core/helpers.h"
#include "data/table_files.h"
#include "program_process.h"

namespace {

// The inode and modification time of a file, 0 when there is none: any write changes it.
long long WrittenAs(const QString& file) {
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return 0;
    return static_cast<long long>(st.st_ino) * 1000003 + st.st_mtim.tv_sec * 1000000000LL +
           st.st_mtim.tv_nsec;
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
    for (const char* name : {"vq", "vq.wav", "field_load.cds"})
        ASSERT_TRUE(QFile::copy(from + "/" + name, folder + "/" + name)) << name;
    for (const char* name : {"vq.ini", "vqdown/版本.txt", "vqdown/新版本.txt"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/" + QString::fromUtf8(name)), 0600), 0);
    const QProcessEnvironment env = quillet::test::PrivateProgramEnvironment(root.path());

    const QString table = folder + "/user.cds";
    {
        using namespace quillet;
        ScheduleTable t;
        t.append();
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, "每天");
        t.setDate(Field::StartDate, EncodeDate(2020, 1, 1));
        t.setDate(Field::EndDate, EncodeDate(2020, 1, 1));
        t.setDate(Field::Time, EncodeTime(8, 0, 0));
        t.setText(Field::Daily, "√");
        t.setText(Field::Key, MakeRecordKey("每天", 1));
        t.post();
        ASSERT_TRUE(WriteTableFile(QFile::encodeName(table).toStdString(), t));
    }
    const long long shipped = WrittenAs(table);
    QProcess vq;
    vq.setProcessEnvironment(env);
    vq.setWorkingDirectory(folder);
    vq.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vq.start(folder + "/vq", {});
    ASSERT_TRUE(vq.waitForStarted(5000));

    QDeadlineTimer deadline(20000);
    while (WrittenAs(table) == shipped && !deadline.hasExpired() && vq.state() == QProcess::Running)
        QTest::qWait(100);
    const bool rolled = WrittenAs(table) != shipped && WrittenAs(table) != 0;
    // Without a tray the program now waits on its message saying so: it is ended here.
    vq.kill();
    vq.waitForFinished(5000);
    EXPECT_TRUE(rolled) << "start-up did not reach its first roll-forward";
    // Nothing was written over the FIFOs.
    for (const char* name : {"vq.ini", "vqdown/版本.txt", "vqdown/新版本.txt"})
        EXPECT_TRUE(IsFifo(folder + "/" + QString::fromUtf8(name))) << name;
}

}  // namespace
