// DBusNotifier against a stand-in notification service on a private message bus: what a
// reminder sends (summary, body, the two buttons, critical urgency, no expiry), a pressed
// button coming back to the program, closing before and after the service has answered, and
// no service at all. Never the session bus.
#include "platform/dbus_notifier.h"

#include <gtest/gtest.h>

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <mutex>

#include "private_bus.h"

namespace quillet {
namespace {

class StandInNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

  public:
    struct Call {
        QString app, icon, summary, body;
        QStringList actions;
        int urgency = -1;
        QString desktopEntry;
        int expire = -2;
        QString imagePath;
    };
    std::mutex lock;
    std::vector<Call> calls;
    std::vector<uint> closed;

  public slots:
    uint Notify(const QString& app, uint /*replaces*/, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints,
                int expire) {
        std::lock_guard<std::mutex> g(lock);
        Call c{app, icon, summary, body, actions, -1, {}, expire, {}};
        if (hints.contains("urgency")) c.urgency = hints.value("urgency").toInt();
        c.desktopEntry = hints.value("desktop-entry").toString();
        c.imagePath = hints.value("image-path").toString();
        calls.push_back(c);
        return 40 + static_cast<uint>(calls.size());  // the service's own ids: 41, 42, ...
    }
    void CloseNotification(uint id) {
        std::lock_guard<std::mutex> g(lock);
        closed.push_back(id);
    }
    QStringList GetCapabilities() { return {"actions", "body"}; }
};

class DBusNotifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::PrivateBus::Available()) GTEST_SKIP() << "dbus-daemon is not installed";
        ASSERT_TRUE(bus_.start());
        service_.moveToThread(&thread_);
        thread_.start();
        QDBusConnection serviceBus = bus_.connect("service");
        ASSERT_TRUE(serviceBus.isConnected());
        ASSERT_TRUE(serviceBus.registerService("org.freedesktop.Notifications"));
        ASSERT_TRUE(serviceBus.registerObject("/org/freedesktop/Notifications", &service_,
                                              QDBusConnection::ExportAllSlots));
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus("service");
        QDBusConnection::disconnectFromBus("program");
        thread_.quit();
        thread_.wait();
    }
    size_t Calls() {
        std::lock_guard<std::mutex> g(service_.lock);
        return service_.calls.size();
    }
    std::vector<uint> Closed() {
        std::lock_guard<std::mutex> g(service_.lock);
        return service_.closed;
    }
    bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 250 && !done(); ++i) QTest::qWait(20);
        return done();
    }
    void Press(uint serverId, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        signal << serverId << action;
        ASSERT_TRUE(QDBusConnection(QStringLiteral("service")).send(signal));
    }

    testing::PrivateBus bus_;
    QThread thread_;
    StandInNotifications service_;
};

Notification Reminder() {
    return {"日程提醒: 交电费",
            "【紧急】本月电费\n今天截止",
            {{"snooze", "再提醒"}, {"dismiss", "知道了"}},
            true};
}

TEST_F(DBusNotifierTest, AReminderGoesOutCriticalWithBothButtonsAndComesBackWhenPressed) {
    DBusNotifier notifier(bus_.connect("program"));
    notifier.setIconFile("/opt/quillet/vq.png");
    std::vector<std::pair<uint32_t, std::string>> pressed;
    notifier.onAction = [&](uint32_t h, const std::string& a) { pressed.emplace_back(h, a); };

    const uint32_t first = notifier.notify(Reminder());
    const uint32_t second = notifier.notify({"日程提醒: 开会", "", {}, false});
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    ASSERT_TRUE(WaitFor([&] { return Calls() == 2; }));
    {
        std::lock_guard<std::mutex> g(service_.lock);
        const auto& c = service_.calls[0];
        EXPECT_EQ(c.app, "Quillet");
        EXPECT_EQ(c.summary, "日程提醒: 交电费");
        EXPECT_EQ(c.body, "【紧急】本月电费\n今天截止");
        EXPECT_EQ(c.actions, (QStringList{"snooze", "再提醒", "dismiss", "知道了"}));
        EXPECT_EQ(c.urgency, 2);  // critical
        EXPECT_EQ(c.expire, 0);   // never expires by itself
        EXPECT_EQ(c.desktopEntry, "org.quillet.Quillet");
        // The icon as a file as well, for services that do not search the icon theme.
        EXPECT_EQ(c.icon, "/opt/quillet/vq.png");
        EXPECT_EQ(c.imagePath, "/opt/quillet/vq.png");
        EXPECT_EQ(service_.calls[1].urgency, 1);
    }
    // The service's id 42 is our second notification; a press on an id that is not ours
    // (another program's notification) is not heard.
    QTest::qWait(50);  // both replies are in
    Press(99, "dismiss");
    Press(42, "snooze");
    ASSERT_TRUE(WaitFor([&] { return !pressed.empty(); }));
    QTest::qWait(50);
    EXPECT_EQ(pressed, (std::vector<std::pair<uint32_t, std::string>>{{second, "snooze"}}));
    // The answered one is closed by us (a service's menu leaves it standing); closing it
    // again asks nothing more of the service.
    ASSERT_TRUE(WaitFor([&] { return !Closed().empty(); }));
    EXPECT_EQ(Closed(), std::vector<uint>{42});
    notifier.close(second);
    notifier.close(first);
    ASSERT_TRUE(WaitFor([&] { return Closed().size() == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(Closed(), (std::vector<uint>{42, 41}));
}

TEST_F(DBusNotifierTest, ClosedBeforeTheServiceAnsweredIsClosedOnceItHas) {
    DBusNotifier notifier(bus_.connect("program"));
    notifier.close(notifier.notify(Reminder()));  // at once, before the reply can be in
    ASSERT_TRUE(WaitFor([&] { return !Closed().empty(); }));
    EXPECT_EQ(Closed(), std::vector<uint>{41});
}

TEST_F(DBusNotifierTest, WithoutAServiceNothingIsShownAndNothingBreaks) {
    DBusNotifier nobody(bus_.connect("program"), "org.example.NoNotifications");
    const uint32_t h = nobody.notify(Reminder());
    EXPECT_NE(h, 0u);
    QTest::qWait(100);
    nobody.close(h);
    DBusNotifier unconnected(QDBusConnection(QStringLiteral("no-such-connection")));
    unconnected.close(unconnected.notify(Reminder()));
    EXPECT_EQ(Calls(), 0u);
}

}  // namespace
}  // namespace quillet

#include "dbus_notifier_test.moc"
