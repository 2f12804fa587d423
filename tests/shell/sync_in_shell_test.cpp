// The calendar sync in the shell: the page "日历同步", its keys in vq.ini, the
// interval rounds and what the user is told, on a fake sync service, the fake secret store
// and fake dialogs.
#include <QCoreApplication>
#include <QTest>

#include "data/sync_settings.h"
#include "shell/sync_control.h"
#include "shell/sync_section.h"
#include "tests/shell/fake_sync_service.h"
#include "tests/shell/shell_fixture.h"

namespace quillet::shell {
namespace {

constexpr const char* kServer = "https://dav.example.org/";
constexpr const char* kUser = "小明";
constexpr const char* kCalendar = "https://dav.example.org/xiaoming/work/";
constexpr const char* kSecret = "s3cret-密码-xyzzy";

class SyncInShell : public ShellTest {
  protected:
    void SetUp() override {
        ShellTest::SetUp();
        prepareState = [this](ProgramState& s) {
            s.makeSyncService = [this](SyncHost host) {
                hostFolder = host.programFolder;
                return std::make_unique<ForwardingSync>(service);
            };
        };
    }
    SyncSection& section() { return *main().syncSection(); }
    SyncControl& control() { return *main().syncControl(); }
    // Lets the secret store's answers arrive.
    static void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    void type(QLineEdit* edit, const std::string& text) {
        edit->setText(QString::fromStdString(text));
        emit edit->editingFinished();
    }
    // Server, user and password typed; the calendars found and the work calendar chosen.
    void configure(bool on, int minutes = 30) {
        type(section().serverEdit(), kServer);
        type(section().userEdit(), kUser);
        type(section().passwordEdit(), kSecret);
        Settle();
        section().findButton()->click();
        Settle();
        ASSERT_FALSE(service.discovers.empty());
        service.answerDiscover(
            {{"https://dav.example.org/xiaoming/home/", "家"}, {kCalendar, "工作"}},
            FakeSyncService::Ok());
        QComboBox* box = section().calendarBox();
        box->setCurrentIndex(1);
        emit box->activated(1);
        section().minutesSpin()->setValue(minutes);
        section().onBox()->setChecked(on);
    }
    // Every file under the folder whose bytes hold the text.
    static std::vector<std::string> FilesHolding(const fs::path& folder, const std::string& text) {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && Read(e.path()).find(text) != std::string::npos)
                found.push_back(e.path().string());
        return found;
    }
    size_t infoCount() const { return infos().size(); }

    FakeSyncService service;
    fs::path hostFolder;
};

TEST_F(SyncInShell, OffByDefaultThenSettingsKeptInVqIniAndThePasswordOnlyInTheSecretStore) {
    Start();
    EXPECT_FALSE(section().onBox()->isChecked());
    EXPECT_FALSE(control().timer().isActive());
    EXPECT_EQ(hostFolder, dir);

    configure(true, 15);
    // The password went to the store for this server and user, and left the window.
    EXPECT_EQ(fake.secrets.secrets.at({kServer, kUser}), kSecret);
    EXPECT_TRUE(section().passwordEdit()->text().isEmpty());
    EXPECT_EQ(service.discovers.back().password, kSecret);
    EXPECT_EQ(section().calendarBox()->count(), 2);
    EXPECT_TRUE(control().timer().isActive());
    EXPECT_EQ(control().timer().interval(), 15 * 60 * 1000);

    // Written at once, in vq.ini's own section, with the other settings kept.
    IniFile ini(dir / "vq.ini");
    ASSERT_TRUE(ini.load());
    const SyncSettings saved = ReadSyncSettings(ini);
    EXPECT_EQ(saved, (SyncSettings{true, kServer, kUser, kCalendar, "工作", 15}));
    EXPECT_TRUE(ini.read(kSettingsSection, settings_key::kSkipTime).has_value());
    EXPECT_TRUE(FilesHolding(dir, kSecret).empty());

    // The next run shows the same, and the password is found in the store without a question.
    main().exitCommand();
    shell.reset();
    state.reset();
    EXPECT_TRUE(FilesHolding(dir, kSecret).empty());
    Start();
    EXPECT_EQ(section().settings(), saved);
    EXPECT_EQ(section().serverEdit()->text().toStdString(), kServer);
    EXPECT_EQ(section().calendarBox()->currentText(), QStringLiteral("工作"));
    EXPECT_TRUE(section().onBox()->isChecked());
    EXPECT_EQ(control().timer().interval(), 15 * 60 * 1000);
    // The first round comes soon after the start, not a whole interval later.
    ASSERT_TRUE(control().firstRound().isActive());
    EXPECT_LE(control().firstRound().interval(), 10000);
    control().firstRound().stop();
    control().tick();
    Settle();
    ASSERT_EQ(service.syncs.size(), 1u);
    EXPECT_EQ(service.syncs[0].password, kSecret);
    EXPECT_EQ(service.syncs[0].account.calendarUrl, kCalendar);
    EXPECT_TRUE(fake.dialogs.passwordTexts().empty());

    // Turned off: no rounds.
    section().onBox()->setChecked(false);
    EXPECT_FALSE(control().timer().isActive());
}

TEST_F(SyncInShell, OnlyHttpsOrLoopbackAddressesAreTaken) {
    Start();
    struct Case {
        const char* address;
        bool taken;
    };
    const Case cases[] = {
        {"https://dav.example.org/", true},  {"  https://dav.example.org:8443/cal/ ", true},
        {"http://127.0.0.1:5232/", true},    {"http://127.8.9.1/", true},
        {"http://[::1]:5232/", true},        {"http://localhost:5232/", true},
        {"http://dav.example.org/", false},  {"http://localhost.example.org/", false},
        {"http://192.168.1.5:5232/", false}, {"ftp://dav.example.org/", false},
        {"dav.example.org", false},          {"https://bob:pw@dav.example.org/", false},
    };
    for (const Case& c : cases) {
        type(section().serverEdit(), "https://start.example/");
        const size_t before = infoCount();
        type(section().serverEdit(), c.address);
        const std::string held = section().settings().server;
        if (c.taken) {
            EXPECT_EQ(held, Trim(c.address)) << c.address;
            EXPECT_EQ(infoCount(), before) << c.address;
        } else {
            EXPECT_EQ(held, "https://start.example/") << c.address;
            ASSERT_EQ(infoCount(), before + 1) << c.address;
            EXPECT_NE(infos().back().find("不能使用这个服务器地址"), std::string::npos);
        }
    }
    // A refused address never reaches vq.ini, and the sync cannot be turned on with it.
    type(section().serverEdit(), "http://dav.example.org/");
    section().onBox()->setChecked(true);
    EXPECT_FALSE(section().onBox()->isChecked());
    IniFile ini(dir / "vq.ini");
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ReadSyncSettings(ini).server, "https://start.example/");
    // A password without a user name belongs to no account: refused, not stored, not kept.
    const size_t before = infoCount();
    type(section().passwordEdit(), kSecret);
    Settle();
    EXPECT_EQ(infoCount(), before + 1);
    EXPECT_TRUE(fake.secrets.secrets.empty());
    EXPECT_TRUE(section().passwordEdit()->text().isEmpty());
}

TEST_F(SyncInShell, AFaultIsSaidOnceAndTriedAgainAtEachIntervalUntilItClears) {
    Start();
    configure(true);
    const size_t before = infoCount();
    control().tick();
    Settle();
    ASSERT_EQ(service.syncs.size(), 1u);
    // While it runs, the next round is skipped.
    control().tick();
    EXPECT_EQ(service.syncs.size(), 1u);
    service.answerSync(FakeSyncService::Fault("无法连接服务器"));
    ASSERT_EQ(infoCount(), before + 1);
    EXPECT_NE(infos().back().find("无法连接服务器"), std::string::npos);
    EXPECT_NE(fake.tray.toolTip.find("日历同步失败：无法连接服务器"), std::string::npos);

    // The same fault at the next intervals: tried, not said again, the tip stays.
    for (int round = 0; round < 3; ++round) {
        control().tick();
        service.answerSync(FakeSyncService::Fault("无法连接服务器"));
    }
    EXPECT_EQ(service.syncs.size(), 4u);
    EXPECT_EQ(infoCount(), before + 1);
    // Another fault is news.
    control().tick();
    service.answerSync(FakeSyncService::Fault("服务器的回答无法读懂"));
    EXPECT_EQ(infoCount(), before + 2);
    // A success clears the tip; the old fault coming back is said again.
    control().tick();
    service.answerSync(FakeSyncService::Ok());
    EXPECT_EQ(fake.tray.toolTip, std::string(kTrayTip));
    EXPECT_EQ(infoCount(), before + 2);
    control().tick();
    service.answerSync(FakeSyncService::Fault("无法连接服务器"));
    EXPECT_EQ(infoCount(), before + 3);
    // "立即同步" always answers, also with the same fault.
    section().syncNowButton()->click();
    service.answerSync(FakeSyncService::Fault("无法连接服务器"));
    EXPECT_EQ(infoCount(), before + 4);
    EXPECT_TRUE(fake.dialogs.passwordTexts().empty());
}

TEST_F(SyncInShell, ARefusedPasswordIsAskedForAgainAndTheNewOneStored) {
    Start();
    configure(true);
    control().tick();
    Settle();
    fake.dialogs.passwords = {std::string("new-secret")};
    // An interval that ends while the question is open starts no round of its own.
    fake.dialogs.whilePasswordAsked = [this] { control().tick(); };
    service.answerSync(FakeSyncService::Fault("服务器拒绝了密码", true));
    fake.dialogs.whilePasswordAsked = nullptr;
    ASSERT_EQ(fake.dialogs.passwordTexts().size(), 1u);
    Settle();
    EXPECT_EQ(fake.secrets.secrets.at({kServer, kUser}), "new-secret");
    ASSERT_EQ(service.syncs.size(), 2u);
    EXPECT_EQ(service.syncs[1].password, "new-secret");

    // Refused again and cancelled: the rounds wait for a password instead of asking each time.
    service.answerSync(FakeSyncService::Fault("服务器拒绝了密码", true));
    ASSERT_EQ(fake.dialogs.passwordTexts().size(), 2u);
    control().tick();
    control().tick();
    EXPECT_EQ(service.syncs.size(), 2u);
    EXPECT_EQ(fake.dialogs.passwordTexts().size(), 2u);
    // A password typed on the sync page lets them run again.
    type(section().passwordEdit(), "third");
    Settle();
    control().tick();
    ASSERT_EQ(service.syncs.size(), 3u);
    EXPECT_EQ(service.syncs[2].password, "third");
    EXPECT_NE(fake.tray.toolTip.find("服务器拒绝了密码"), std::string::npos);
    service.answerSync(FakeSyncService::Ok());
    EXPECT_EQ(fake.tray.toolTip, std::string(kTrayTip));
}

TEST_F(SyncInShell, WithoutASecretStoreItIsSaidOnceAndThePasswordAskedOncePerRun) {
    fake.secrets.noStore = true;
    Start();
    configure(true);  // the typed password is kept in memory only
    const auto said = [&] {
        size_t n = 0;
        for (const std::string& t : infos()) n += t.find("密钥存储") != std::string::npos;
        return n;
    };
    EXPECT_EQ(said(), 1u);
    control().tick();
    Settle();
    ASSERT_EQ(service.syncs.size(), 1u);
    EXPECT_EQ(service.syncs[0].password, kSecret);
    service.answerSync(FakeSyncService::Ok());
    EXPECT_TRUE(fake.secrets.secrets.empty());

    // The next run has nothing to read: it says so once and asks once.
    main().exitCommand();
    shell.reset();
    state.reset();
    EXPECT_TRUE(FilesHolding(dir, kSecret).empty());
    fake.dialogs.shown.clear();
    fake.dialogs.passwords = {std::string(kSecret)};
    Start();
    for (int round = 0; round < 3; ++round) {
        control().tick();
        Settle();
        service.answerSync(FakeSyncService::Ok());
    }
    EXPECT_EQ(service.syncs.size(), 4u);
    EXPECT_EQ(service.syncs.back().password, kSecret);
    EXPECT_EQ(fake.dialogs.passwordTexts().size(), 1u);
    EXPECT_EQ(said(), 1u);
}

TEST_F(SyncInShell, EventsTheRecordsCannotHoldAreListedWhenReported) {
    Start();
    configure(true);
    const size_t before = infoCount();
    control().tick();
    Settle();
    SyncReport report = FakeSyncService::Ok();
    report.fetched = 1;
    report.leftOnServer = {"2026-03-12 每两周一次的例会", "2026-04-01 带附件的事件"};
    service.answerSync(report);
    ASSERT_EQ(infoCount(), before + 1);
    EXPECT_NE(infos().back().find("2 个事件"), std::string::npos);
    EXPECT_NE(infos().back().find("每两周一次的例会"), std::string::npos);
    EXPECT_NE(infos().back().find("带附件的事件"), std::string::npos);
    control().tick();
    service.answerSync(FakeSyncService::Ok());
    EXPECT_EQ(infoCount(), before + 1);
}

}  // namespace
}  // namespace quillet::shell
