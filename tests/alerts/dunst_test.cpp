// The reminder window's notifications through a real notification server: dunst on a private
// X server and a private message bus, both started by the test. Two reminders are due; each is
// answered through dunst's own menu (its keyboard path, which leaves the notification standing
// by itself): only that reminder is answered, its notification goes, the other one stays on the
// screen and in the window until it is answered too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "../platform/private_bus.h"
#include "../shell/x_server.h"
#include "alert_fixture.h"
#include "platform/dbus_notifier.h"

namespace quillet {
namespace {

using test::AddRecord;
using test::At;
using test::RecordSpec;

class Dunst : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {"dunst", "dunstctl"})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        if (!testing::PrivateBus::Available()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(x_.start()) << x_.why();
        ASSERT_TRUE(bus_.start());
        // dunst's menu runs this in place of dmenu (written by Choose): it answers with the line
        // the test names.
        menuScript_ = dir_.path() + "/menu";
        QFile config(dir_.path() + "/dunstrc");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(("[global]\ndmenu = " + menuScript_ + "\n").toUtf8());
        config.close();

        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("DBUS_SESSION_BUS_ADDRESS", bus_.address());
        env_.insert("DISPLAY", x_.display());
        env_.insert("HOME", dir_.path());
        env_.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        dunst_.setProcessEnvironment(env_);
        dunst_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dunst_.setStandardOutputFile(QProcess::nullDevice());
        dunst_.start("dunst", {"-conf", config.fileName()});
        ASSERT_TRUE(dunst_.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return Displayed() == 0; })) << "dunst did not come up";
    }
    void TearDown() override {
        if (dunst_.state() != QProcess::NotRunning) {
            dunst_.terminate();
            if (!dunst_.waitForFinished(3000)) dunst_.kill();
            dunst_.waitForFinished(3000);
        }
        QDBusConnection::disconnectFromBus("program");
    }

    // What dunstctl says, or nothing when it fails (before dunst is on the bus).
    std::optional<QString> Ctl(const QStringList& arguments) {
        QProcess ctl;
        ctl.setProcessEnvironment(env_);
        ctl.start("dunstctl", arguments);
        if (!ctl.waitForFinished(5000) || ctl.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(ctl.readAllStandardOutput()).trimmed();
    }
    int Displayed() {
        const auto count = Ctl({"count", "displayed"});
        bool ok = false;
        const int n = count ? count->toInt(&ok) : -1;
        return ok ? n : -1;
    }
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 150 && !done(); ++i) QTest::qWait(40);
        return done();
    }
    // Chooses an entry of dunst's menu, as a user does with the keyboard: "#再提醒 (日程提醒: 甲)
    // [2,snooze]" is the line of that button of that notification.
    void Choose(const QString& summary, const QString& action) {
        QFile wanted(dir_.path() + "/wanted");
        ASSERT_TRUE(wanted.open(QIODevice::WriteOnly));
        wanted.write(("(" + summary + ") [").toUtf8());
        wanted.close();
        QFile script(menuScript_);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\ncat > '" + dir_.path() + "/offered'\ngrep -F -f '" + dir_.path() +
                      "/wanted' '" + dir_.path() + "/offered' | grep -F '," + action +
                      "]' | head -n 1\n")
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(Ctl({"context"}));
    }

    QTemporaryDir dir_;
    test::PrivateXServer x_;
    testing::PrivateBus bus_;
    QProcess dunst_;
    QProcessEnvironment env_;
    QString menuScript_;
};

TEST_F(Dunst, AnAnswerInItsMenuAnswersThatReminderAloneAndTakesItsNotificationAway) {
    DBusNotifier notifier(bus_.connect("program"));  // outlives the world that uses it
    test::AlertWorld world{At(10, 0, 20)};
    world.services.notifier = &notifier;
    ReminderWindow& win = world.window();
    uint32_t tick = 100;
    for (const char* subject : {"甲", "乙"}) {
        RecordSpec spec;
        spec.subject = subject;
        world.lists.pending.append(subject, AddRecord(world.table, spec, ++tick));
    }
    win.replaceRows(world.lists.pending.subjects());
    win.rise();
    ASSERT_TRUE(WaitFor([&] { return Displayed() == 2; })) << Displayed();

    Choose("日程提醒: 甲", "snooze");
    ASSERT_TRUE(WaitFor([&] { return world.lists.snoozed.size() == 1; }));
    EXPECT_EQ(world.lists.snoozed.rows[0].subject, "甲");
    EXPECT_EQ(world.lists.snoozed.rows[0].dueTime, "2026-03-10 10:10:20");
    EXPECT_EQ(world.lists.reminded.subjects(), std::vector<std::string>{"甲"});
    // 乙 was not answered: still waiting in the window and in its notification.
    EXPECT_TRUE(win.isVisible());
    EXPECT_EQ(win.listRows(), std::vector<std::string>{"乙"});
    EXPECT_EQ(world.lists.pending.subjects(), std::vector<std::string>{"乙"});
    EXPECT_TRUE(WaitFor([&] { return Displayed() == 1; })) << Displayed();
    QTest::qWait(300);
    EXPECT_EQ(Displayed(), 1);  // and nothing was shown again

    Choose("日程提醒: 乙", "dismiss");
    ASSERT_TRUE(WaitFor([&] { return !win.isVisible(); }));
    EXPECT_EQ(world.lists.snoozed.size(), 1u);
    EXPECT_EQ(world.lists.reminded.subjects(), (std::vector<std::string>{"甲", "乙"}));
    EXPECT_TRUE(world.lists.pending.empty());
    EXPECT_TRUE(WaitFor([&] { return Displayed() == 0; })) << Displayed();
}

}  // namespace
}  // namespace quillet
