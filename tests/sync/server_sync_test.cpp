// The sync against real CalDAV servers (Radicale and Xandikos, started by the test on loopback):
// two program folders kept in step through each by the real service, another client's edits,
// a server killed in the middle of a sync, a refused password, a refused certificate, servers
// that are down, silent or answer garbage, and vqcal sync killed with SIGKILL in the middle of
// a run.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "data/table_files.h"
#include "sync/event_mapping.h"
#include "sync/http.h"
#include "sync/sync_jobs.h"
#include "sync/sync_service.h"
#include "tests/exchange/kinds_fixture.h"
#include "tests/sync/caldav_server.h"

namespace fs = std::filesystem;

namespace quillet::sync::testing {
namespace {

using quillet::testing::Day;
using quillet::testing::Make;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

std::string NameOf(ServerKind kind) {
    return kind == ServerKind::Radicale ? "Radicale" : "Xandikos";
}

fs::path Scratch(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("quillet-sync-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The servers must run where the packages are (CI); elsewhere the test is skipped without them.
#define START_OR_SKIP(server, ...)                                                   \
    do {                                                                             \
        const std::string why = (server).start(__VA_ARGS__);                         \
        if (!why.empty()) {                                                          \
            if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << why; \
            GTEST_SKIP() << why;                                                     \
        }                                                                            \
    } while (0)

// One program folder: its table, user.cds written by every change, and the real service.
struct ProgramFolder {
    explicit ProgramFolder(fs::path folder) : dir(std::move(folder)) {
        fs::create_directories(dir);
        WriteEmptyTableFile(dir / "user.cds");
        SyncHost host;
        host.table = &table;
        host.store = [this] {
            const FileResult r = WriteTableFile(dir / "user.cds", table);
            return r.ok ? std::string() : r.message;
        };
        host.programFolder = dir;
        host.lunar = &Lunar();
        host.clock = &clock;
        service = MakeSyncService(std::move(host));
    }
    SyncReport sync(const std::string& calendarUrl, const std::string& password = kPassword) {
        SyncAccount account{calendarUrl, kUser, calendarUrl};
        SyncReport report;
        QEventLoop loop;
        service->syncNow(account, password, [&](SyncReport r) {
            report = std::move(r);
            loop.quit();
        });
        EXPECT_TRUE(service->busy());
        loop.exec();
        EXPECT_FALSE(service->busy());
        return report;
    }
    std::vector<CalendarChoice> discover(const std::string& serverUrl, SyncReport& report) {
        std::vector<CalendarChoice> found;
        QEventLoop loop;
        service->discover({serverUrl, kUser, ""}, kPassword,
                          [&](std::vector<CalendarChoice> c, SyncReport r) {
                              found = std::move(c);
                              report = std::move(r);
                              loop.quit();
                          });
        loop.exec();
        return found;
    }
    void put(std::vector<ScheduleRecord> records) {
        table.assign(std::move(records));
        ASSERT_TRUE(WriteTableFile(dir / "user.cds", table).ok);
    }
    void edit(const std::function<void(std::vector<ScheduleRecord>&)>& change) {
        std::vector<ScheduleRecord> all = table.records();
        change(all);
        put(std::move(all));
    }
    // What is on disk, as fingerprints (the key aside).
    std::multiset<std::string> onDisk() const {
        std::vector<ScheduleRecord> records;
        EXPECT_TRUE(LoadTableFile(dir / "user.cds", records).ok);
        std::multiset<std::string> out;
        for (const ScheduleRecord& r : records) out.insert(FingerprintOf(r, Lunar(), 0));
        return out;
    }
    std::set<std::string> subjects() const {
        std::set<std::string> s;
        for (size_t i = 0; i < table.recordCount(); ++i)
            s.insert(table.record(i).text(Field::Subject));
        return s;
    }

    fs::path dir;
    ScheduleTable table;
    SystemClock clock;
    std::unique_ptr<SyncService> service;
};

class ServerSync : public ::testing::TestWithParam<ServerKind> {};

ScheduleRecord* BySubject(std::vector<ScheduleRecord>& all, const std::string& subject) {
    for (ScheduleRecord& r : all)
        if (r.text(Field::Subject) == subject) return &r;
    ADD_FAILURE() << "no record " << subject;
    return &all.front();
}

std::vector<ScheduleRecord> ManyRecords(int n) {
    std::vector<ScheduleRecord> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(
            Make("提醒" + std::to_string(i), Day(2027, 1, 1) + i, Day(2027, 1, 1) + i, "", ""));
        out.back().setText(Field::Key, MakeRecordKey(out.back().text(Field::Subject), 7000 + i));
    }
    return out;
}

bool NoFileHolds(const fs::path& dir, const std::string& secret) {
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && ReadBytes(e.path()).find(secret) != std::string::npos)
            return false;
    return true;
}

TEST_P(ServerSync, TwoProgramFoldersStayInStepThroughTheServer) {
    const fs::path scratch = Scratch("two-" + NameOf(GetParam()));
    CalDavServer server(scratch / "server", GetParam());
    START_OR_SKIP(server);
    ProgramFolder a(scratch / "a"), b(scratch / "b");
    const std::string url = server.calendarUrl();

    // From the server's address to its calendar: principal, calendar home, calendars.
    SyncReport found;
    const std::vector<CalendarChoice> calendars = a.discover(server.serverUrl(), found);
    ASSERT_TRUE(found.ok) << found.error;
    ASSERT_EQ(calendars.size(), 1u);
    EXPECT_EQ(calendars[0].url, url);
    EXPECT_EQ(calendars[0].displayName, "工作");

    // Every kind, lunar ones as RSCALE rules, and the paused and stopped states.
    std::vector<ScheduleRecord> records;
    for (const quillet::testing::KindCase& k : quillet::testing::KindsFrom2010(Lunar()))
        records.push_back(k.record);
    BySubject(records, "中秋")->setText(Field::Active, kActivePaused);
    BySubject(records, "年检")->setText(Field::Active, kActiveStopped);
    const int n = static_cast<int>(records.size());
    a.put(records);

    SyncReport r = a.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sent, n);
    EXPECT_EQ(server.storedEvents(), n);
    r = b.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.fetched, n);
    EXPECT_EQ(b.onDisk(), a.onDisk());
    // The server offers sync-collection, and the state keeps its token (and no password).
    EXPECT_EQ(ReadBytes(a.dir / kSyncStateFile).find("\"syncToken\": \"\""), std::string::npos);

    // Add, modify and delete in b; a follows.
    b.edit([](std::vector<ScheduleRecord>& all) {
        BySubject(all, "例会")->setText(Field::Subject, "周会");
        all.erase(std::find_if(all.begin(), all.end(), [](const ScheduleRecord& x) {
            return x.text(Field::Subject) == "房租";
        }));
        all.push_back(Make("新来的", Day(2027, 3, 1), Day(2027, 3, 1), "", ""));
        all.back().setText(Field::Key, MakeRecordKey("新来的", 123456));
    });
    r = b.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.deletedThere, 1);
    r = a.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.fetched, 2);
    EXPECT_EQ(r.deletedHere, 1);
    EXPECT_EQ(a.onDisk(), b.onDisk());
    EXPECT_TRUE(a.subjects().count("周会") && !a.subjects().count("房租"));

    // A conflict: both change the same record; the server's (a's, sent first) wins in b, and
    // b's own version is kept as a marked copy, which reaches a too.
    a.edit([](std::vector<ScheduleRecord>& all) {
        BySubject(all, "季报")->setText(Field::Subject, "季报甲");
    });
    b.edit([](std::vector<ScheduleRecord>& all) {
        BySubject(all, "季报")->setText(Field::Subject, "季报乙");
    });
    ASSERT_EQ(a.sync(url).sent, 1);
    r = b.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.conflicts, 1);
    EXPECT_TRUE(b.subjects().count("季报甲") && b.subjects().count("（冲突副本）季报乙"));
    r = a.sync(url);
    EXPECT_EQ(r.fetched, 1);
    EXPECT_EQ(a.onDisk(), b.onDisk());
    EXPECT_EQ(server.storedEvents(), n + 1);

    // A record the user changes while b's sync is under way keeps the user's change (the
    // answer is applied through the event loop, after this edit); the next sync settles it.
    a.edit([](std::vector<ScheduleRecord>& all) {
        BySubject(all, "月报")->setText(Field::Subject, "月报甲");
    });
    ASSERT_EQ(a.sync(url).sent, 1);
    {
        SyncReport during;
        QEventLoop loop;
        b.service->syncNow({url, kUser, url}, kPassword, [&](SyncReport x) {
            during = std::move(x);
            loop.quit();
        });
        SyncReport second;
        b.service->syncNow({url, kUser, url}, kPassword,
                           [&](SyncReport x) { second = std::move(x); });
        b.edit([](std::vector<ScheduleRecord>& all) {
            BySubject(all, "月报")->setText(Field::Subject, "月报乙");
        });
        loop.exec();
        EXPECT_TRUE(during.ok) << during.error;
        EXPECT_EQ(during.fetched, 0);
        EXPECT_FALSE(second.ok);  // one job at a time
        EXPECT_EQ(second.error, "上一次同步还没有结束");
        EXPECT_TRUE(b.subjects().count("月报乙"));
    }
    r = b.sync(url);
    EXPECT_EQ(r.conflicts, 1);
    EXPECT_TRUE(b.subjects().count("月报甲") && b.subjects().count("（冲突副本）月报乙"));
    a.sync(url);
    EXPECT_EQ(a.onDisk(), b.onDisk());

    // An event of another calendar program that no record can hold stays on the server as it
    // is and is listed once.
    {
        QtTransport other(QUrl(QString::fromStdString(url)), kUser, kPassword, nullptr, 10000);
        HttpRequest put;
        put.method = "PUT";
        put.url = QUrl(QString::fromStdString(url + "hourly.ics"));
        put.headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
        put.body =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\n"
            "UID:hourly-1\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261201T090000\r\n"
            "RRULE:FREQ=HOURLY\r\nSUMMARY:每小时喝水\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        ASSERT_EQ(other.send(put).status, 201);
    }
    const int stored = server.storedEvents();
    const std::string hourly = ReadBytes(server.calendarFolder() / "hourly.ics");
    r = a.sync(url);
    ASSERT_EQ(r.leftOnServer.size(), 1u);
    EXPECT_NE(r.leftOnServer[0].find("每小时喝水"), std::string::npos);
    EXPECT_TRUE(a.sync(url).leftOnServer.empty());
    EXPECT_EQ(server.storedEvents(), stored);
    EXPECT_EQ(ReadBytes(server.calendarFolder() / "hourly.ics"), hourly);

    for (ProgramFolder* f : {&a, &b}) {
        r = f->sync(url);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.sent + r.fetched + r.deletedHere + r.deletedThere + r.conflicts, 0);
        EXPECT_TRUE(NoFileHolds(f->dir, kPassword));
    }
    fs::remove_all(scratch);
}

// vqcal sync as a user runs it, with the password on its standard input.
struct Vqcal {
    pid_t pid = -1;
    int out = -1;
    void start(const fs::path& table, const std::string& url, const fs::path& log,
               bool givePassword = true) {
        int in[2];
        ASSERT_EQ(pipe(in), 0);
        pid = fork();
        if (pid == 0) {
            // No session bus: the secret store answers at once that there is none (the user's
            // own store is never asked), and the password comes from standard input.
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            setenv("XDG_RUNTIME_DIR", log.parent_path().c_str(), 1);
            dup2(in[0], 0);
            close(in[1]);
            const int l = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(l, 1);
            dup2(l, 2);
            execl(VQCAL_PATH, "vqcal", "sync", table.c_str(), url.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        const std::string line = std::string(kPassword) + "\n";
        if (givePassword) (void)!write(in[1], line.data(), line.size());
        close(in[1]);
    }
    int wait() {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
};

// Another client's "delete this one" (an EXDATE) and "change only this one" (an override in
// the same resource) arrive as exceptions of the paired records; ours (an occurrence skipped
// here) go to the server as EXDATE and overrides, and the other client's stay there.
TEST_P(ServerSync, ExceptionsMadeOnEachSideReachTheOther) {
    const fs::path scratch = Scratch("exdate-" + NameOf(GetParam()));
    CalDavServer server(scratch / "server", GetParam());
    START_OR_SKIP(server);
    ProgramFolder a(scratch / "a");
    const std::string url = server.calendarUrl();
    a.put({Make("例会", Day(2027, 1, 6), Day(2027, 1, 6), "每周", "三"),
           Make("周报", Day(2027, 1, 8), Day(2027, 1, 8), "每周", "五")});
    SyncReport r = a.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(server.storedEvents(), 2);

    QtTransport other(QUrl(QString::fromStdString(url)), kUser, kPassword, nullptr, 10000);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(server.calendarFolder())) {
        if (e.path().extension() != ".ics") continue;
        files.push_back(e.path());
        const QUrl eventUrl(QString::fromStdString(url + e.path().filename().string()));
        HttpRequest get;
        get.method = "GET";
        get.url = eventUrl;
        const HttpResponse got = other.send(get);
        ASSERT_EQ(got.status, 200);
        QByteArray text = got.body;
        if (text.contains("SUMMARY:例会")) {
            text.insert(text.indexOf("END:VEVENT"), "EXDATE:20270113T093000\r\n");
        } else {
            const qsizetype uid = text.indexOf("UID:");
            const QByteArray uidLine = text.mid(uid, text.indexOf("\r\n", uid) - uid);
            text.insert(text.indexOf("END:VCALENDAR"),
                        "BEGIN:VEVENT\r\n" + uidLine +
                            "\r\nDTSTAMP:20270101T000000Z\r\nRECURRENCE-ID:20270115T093000\r\n"
                            "DTSTART:20270116T100000\r\nSUMMARY:周报改期\r\nEND:VEVENT\r\n");
        }
        HttpRequest put;
        put.method = "PUT";
        put.url = eventUrl;
        put.headers = {{"Content-Type", "text/calendar; charset=utf-8"},
                       {"If-Match", got.header("ETag")}};
        put.body = text;
        ASSERT_EQ(other.send(put).status / 100, 2);
    }
    ASSERT_EQ(files.size(), 2u);

    // Theirs arrive here, once.
    r = a.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.leftOnServer.empty());
    EXPECT_EQ(r.fetched, 2);
    r = a.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sent + r.fetched + r.deletedHere + r.deletedThere + r.conflicts, 0);
    std::vector<ScheduleRecord> here = a.table.records();
    const OccurrenceExceptions& meeting = BySubject(here, "例会")->rules().exceptions;
    ASSERT_EQ(meeting.changes.size(), 1u);
    EXPECT_EQ(meeting.changes[0].day, Day(2027, 1, 13));
    EXPECT_TRUE(meeting.changes[0].skipped);
    const OccurrenceExceptions& report = BySubject(here, "周报")->rules().exceptions;
    ASSERT_EQ(report.changes.size(), 1u);
    EXPECT_EQ(report.changes[0].newDay, Day(2027, 1, 16));
    EXPECT_EQ(report.changes[0].subject, "周报改期");

    // Ours go there: another occurrence skipped here, and a change of the whole record.
    a.edit([](std::vector<ScheduleRecord>& all) {
        ScheduleRecord* m = BySubject(all, "例会");
        RecordRules rules = m->rules();
        rules.exceptions.changes.push_back({Day(2027, 1, 20), true, {}, {}, {}, {}});
        m->setRules(rules);
        BySubject(all, "周报")->setText(Field::Content, "本机改过");
    });
    r = a.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sent, 2);
    std::string onServer;
    for (const fs::path& f : files) onServer += ReadBytes(f);
    for (const char* line : {"EXDATE:20270113T093000", "EXDATE:20270120T093000",
                             "RECURRENCE-ID:20270115T093000", "SUMMARY:周报改期", "本机改过"})
        EXPECT_NE(onServer.find(line), std::string::npos) << line << "\n" << onServer;

    // vqcal sync on a copy of the folder, with the folder's sync state: nothing more to do.
    fs::create_directories(scratch / "c");
    fs::copy_file(a.dir / "user.cds", scratch / "c/user.cds");
    fs::copy_file(a.dir / kSyncStateFile, scratch / "c" / kSyncStateFile);
    std::string before;
    for (const fs::path& f : files) before += ReadBytes(f);
    Vqcal run;
    run.start(scratch / "c/user.cds", "http://alice@" + url.substr(7), scratch / "c.log");
    ASSERT_EQ(run.wait(), 0) << ReadBytes(scratch / "c.log");
    std::string after;
    for (const fs::path& f : files) after += ReadBytes(f);
    EXPECT_EQ(after, before);
    fs::remove_all(scratch);
}

TEST_P(ServerSync, AServerKilledInTheMiddleOfASyncIsCompletedByTheNext) {
    const fs::path scratch = Scratch("killed-" + NameOf(GetParam()));
    CalDavServer server(scratch / "server", GetParam());
    START_OR_SKIP(server);
    ProgramFolder a(scratch / "a"), b(scratch / "b");
    const std::string url = server.calendarUrl();
    const int n = 150;
    a.put(ManyRecords(n));
    const std::string before = ReadBytes(a.dir / "user.cds");

    // The server dies once a part of the records has reached it.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (server.storedEvents() >= 30) {
            server.kill();
            watch.stop();
        }
    });
    watch.start(2);
    SyncReport r = a.sync(url);
    watch.stop();
    ASSERT_FALSE(r.ok) << "the server was killed too late";
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(r.passwordRefused);
    EXPECT_EQ(ReadBytes(a.dir / "user.cds"), before);
    // What the server kept: the object being written at the kill may be on disk and not kept
    // (Xandikos commits it to its store after writing the file; its store is put back).
    const int reached = server.storedEvents();
    EXPECT_GE(reached, 29);
    EXPECT_LT(reached, n);

    ASSERT_EQ(server.start(), "");
    r = a.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    // Those kept, whether their answers came or not, are found and paired; the rest are sent.
    EXPECT_EQ(r.sent, n - reached);
    EXPECT_EQ(server.storedEvents(), n);
    r = b.sync(url);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.fetched, n);
    EXPECT_EQ(b.onDisk(), a.onDisk());
    fs::remove_all(scratch);
}

TEST(ServerSync, ARefusedPasswordOrCertificateChangesNothing) {
    const fs::path scratch = Scratch("refused");
    CalDavServer plain(scratch / "plain"), tls(scratch / "tls");
    START_OR_SKIP(plain);
    START_OR_SKIP(tls, true);
    ProgramFolder a(scratch / "a");
    a.put(ManyRecords(3));
    // Something on the server that a sync would fetch.
    ProgramFolder other(scratch / "other");
    other.put({Make("服务器上的", Day(2027, 5, 1), Day(2027, 5, 1), "", "")});
    other.edit([](std::vector<ScheduleRecord>& all) { all[0].setText(Field::Key, "k1"); });
    ASSERT_TRUE(other.sync(plain.calendarUrl()).ok);
    const std::string before = ReadBytes(a.dir / "user.cds");

    SyncReport r = a.sync(plain.calendarUrl(), "wrong password");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.passwordRefused);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(ReadBytes(a.dir / "user.cds"), before);
    EXPECT_FALSE(fs::exists(a.dir / kSyncStateFile));
    EXPECT_EQ(plain.storedEvents(), 1);

    r = a.sync(tls.calendarUrl());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.passwordRefused);
    EXPECT_NE(r.error.find("证书"), std::string::npos) << r.error;
    EXPECT_EQ(ReadBytes(a.dir / "user.cds"), before);
    EXPECT_EQ(tls.storedEvents(), 0);
    EXPECT_FALSE(fs::exists(a.dir / kSyncStateFile));
    fs::remove_all(scratch);
}

// A server on loopback that answers every connection the same way: nothing, or garbage.
class OddServer {
  public:
    explicit OddServer(std::string answer) : answer_(std::move(answer)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        listen(fd_, 8);
        thread_ = std::thread([this] {
            for (;;) {
                const int c = accept(fd_, nullptr, nullptr);
                if (c < 0 || stop_) break;
                char buf[4096];
                (void)!read(c, buf, sizeof buf);
                if (!answer_.empty()) (void)!write(c, answer_.data(), answer_.size());
                clients_.push_back(c);
                if (!answer_.empty()) shutdown(c, SHUT_WR);
            }
        });
    }
    ~OddServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        for (int c : clients_) close(c);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/alice/cal/"; }

  private:
    std::string answer_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> clients_;
    std::thread thread_;
};

TEST(ServerSync, DownSilentGarbageOrRedirectingServersEndTheSyncBeforeTheTable) {
    OddServer silent("");
    OddServer garbage(
        "HTTP/1.1 207 Multi-Status\r\nContent-Type: application/xml\r\n"
        "Content-Length: 11\r\n\r\nnot xml <<<");
    // A redirect to a plain-http address off this machine is never followed.
    OddServer away(
        "HTTP/1.1 301 Moved Permanently\r\nLocation: http://dav.example.org/cal/\r\n"
        "Content-Length: 0\r\n\r\n");
    std::string downUrl;
    {
        OddServer gone("");
        downUrl = gone.url();
    }
    const std::vector<ScheduleRecord> records = ManyRecords(2);
    const fs::path scratch = Scratch("odd");
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    struct Case {
        std::string url;
        const char* expected;
    };
    for (const Case& c : {Case{downUrl, "无法连接"}, Case{silent.url(), "及时"},
                          Case{garbage.url(), "无法读取"}, Case{away.url(), "不能使用的地址"}}) {
        SCOPED_TRACE(c.url);
        SyncAccount account{c.url, kUser, c.url};
        const SyncOutcome out =
            RunRemoteSync(account, kPassword, records, scratch / kSyncStateFile, Lunar(), 0, cancel,
                          /*timeoutMs=*/300);
        EXPECT_FALSE(out.result.has_value());
        EXPECT_FALSE(out.report.ok);
        EXPECT_FALSE(out.report.passwordRefused);
        EXPECT_NE(out.report.error.find(c.expected), std::string::npos) << out.report.error;
    }
    fs::remove_all(scratch);
}

TEST_P(ServerSync, VqcalSyncKilledMidRunIsCompletedByTheNextRun) {
    const fs::path scratch = Scratch("vqcal-" + NameOf(GetParam()));
    CalDavServer server(scratch / "server", GetParam());
    START_OR_SKIP(server);
    const std::string url = "http://alice@" + server.calendarUrl().substr(7);
    const int n = 200;
    fs::create_directories(scratch / "a");
    fs::create_directories(scratch / "b");
    ScheduleTable records;
    records.assign(ManyRecords(n));
    ASSERT_TRUE(WriteTableFile(scratch / "a/user.cds", records).ok);
    ASSERT_TRUE(WriteEmptyTableFile(scratch / "b/user.cds").ok);

    Vqcal first;
    first.start(scratch / "a/user.cds", url, scratch / "first.log");
    while (server.storedEvents() < 40) {
        int status;
        ASSERT_EQ(waitpid(first.pid, &status, WNOHANG), 0)
            << "ended before it could be killed: " << ReadBytes(scratch / "first.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(first.pid, SIGKILL);
    EXPECT_EQ(first.wait(), -SIGKILL);
    EXPECT_LT(server.storedEvents(), n);

    Vqcal again;
    again.start(scratch / "a/user.cds", url, scratch / "again.log");
    ASSERT_EQ(again.wait(), 0) << ReadBytes(scratch / "again.log");
    EXPECT_EQ(server.storedEvents(), n);

    // The other folder's first sync killed at several moments (listing, fetching, storing),
    // then let run: every record once.
    for (int ms : {20, 60, 120, 250}) {
        Vqcal cut;
        cut.start(scratch / "b/user.cds", url, scratch / "cut.log");
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        ::kill(cut.pid, SIGKILL);
        cut.wait();
        std::vector<ScheduleRecord> partial;
        ASSERT_TRUE(LoadTableFile(scratch / "b/user.cds", partial).ok);
        EXPECT_TRUE(partial.empty() || partial.size() == static_cast<size_t>(n)) << partial.size();
    }
    Vqcal other;
    other.start(scratch / "b/user.cds", url, scratch / "other.log");
    ASSERT_EQ(other.wait(), 0) << ReadBytes(scratch / "other.log");
    std::vector<ScheduleRecord> got;
    ASSERT_TRUE(LoadTableFile(scratch / "b/user.cds", got).ok);
    EXPECT_EQ(got.size(), static_cast<size_t>(n));

    // Both in step: nothing more to do either way.
    for (const char* folder : {"a", "b"}) {
        Vqcal last;
        last.start(scratch / folder / "user.cds", url, scratch / "last.log");
        ASSERT_EQ(last.wait(), 0);
        EXPECT_NE(ReadBytes(scratch / "last.log").find("发送 0，取回 0，本地删除 0，服务器删除 0"),
                  std::string::npos)
            << ReadBytes(scratch / "last.log");
        EXPECT_TRUE(NoFileHolds(scratch / folder, kPassword));
    }
    fs::remove_all(scratch);
}

// A plain http address of another machine is refused before any password is asked for it.
TEST(ServerSync, VqcalSyncRefusesAPlainAddressBeforeAskingThePassword) {
    const fs::path scratch = Scratch("plain");
    ScheduleTable records;
    records.assign(ManyRecords(3));
    ASSERT_TRUE(WriteTableFile(scratch / "user.cds", records).ok);
    const std::string before = ReadBytes(scratch / "user.cds");
    Vqcal run;
    run.start(scratch / "user.cds", "http://alice@calendar.invalid/alice/cal/",
              scratch / "plain.log", /*givePassword=*/false);
    EXPECT_EQ(run.wait(), 1);
    const std::string said = ReadBytes(scratch / "plain.log");
    EXPECT_NE(said.find("只能使用 https 地址"), std::string::npos) << said;
    EXPECT_EQ(said.find("密码"), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(scratch / "user.cds"), before);
    fs::remove_all(scratch);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerSync,
                         ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos),
                         [](const ::testing::TestParamInfo<ServerKind>& p) {
                             return NameOf(p.param);
                         });

}  // namespace
}  // namespace quillet::sync::testing

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
