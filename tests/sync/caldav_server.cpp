// A real CalDAV server for the end-to-end tests.
#include "tests/sync/caldav_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace quillet::sync::testing {
namespace {

int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

bool Answers(int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

// One request over plain HTTP/1.0 to loopback; the status of the answer, or 0.
int Ask(int port, const std::string& method, const std::string& path, const std::string& body) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return 0;
    }
    const std::string request = method + " " + path +
                                " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nContent-Type: application/xml; charset=utf-8\r\n"
                                "Content-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)!write(s, request.data(), request.size());
    std::string answer;
    char buf[4096];
    ssize_t n;
    while ((n = read(s, buf, sizeof buf)) > 0) answer.append(buf, static_cast<size_t>(n));
    close(s);
    const size_t space = answer.find(' ');
    return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
}

}  // namespace

std::string CalDavServer::start(bool tls) {
    stop();
    tls_ = tls;
    if (port_ == 0) port_ = FreePort();
    return kind_ == ServerKind::Radicale ? startRadicale(tls) : startXandikos();
}

std::string CalDavServer::startRadicale(bool tls) {
    if (!fs::exists("/usr/bin/radicale")) return "radicale is not installed";
    fs::create_directories(folder_);
    const fs::path calendar = calendarFolder();
    if (!fs::exists(calendar)) {
        fs::create_directories(calendar);
        std::ofstream(calendar / ".Radicale.props")
            << R"({"tag": "VCALENDAR", "D:displayname": "工作", "C:supported-calendar-component-set": "VEVENT"})";
    }
    std::ofstream(folder_ / "users") << kUser << ":" << kPassword << "\n";
    if (tls && !fs::exists(folder_ / "cert.pem")) {
        const std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            (folder_ / "key.pem").string() + "' -out '" + (folder_ / "cert.pem").string() +
            "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return "openssl could not make a certificate";
    }
    {
        std::ofstream config(folder_ / "config");
        config << "[server]\nhosts = 127.0.0.1:" << port_ << "\n";
        if (tls)
            config << "ssl = True\ncertificate = " << (folder_ / "cert.pem").string()
                   << "\nkey = " << (folder_ / "key.pem").string() << "\n";
        config << "[auth]\ntype = htpasswd\nhtpasswd_filename = " << (folder_ / "users").string()
               << "\nhtpasswd_encryption = plain\ndelay = 0\n"
               << "[storage]\nfilesystem_folder = " << (folder_ / "storage").string() << "\n"
               << "[rights]\ntype = owner_only\n[logging]\nlevel = warning\n";
    }
    const std::string configFile = (folder_ / "config").string();
    const std::string logFile = (folder_ / "radicale.log").string();
    pid_ = fork();
    if (pid_ == 0) {
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execl("/usr/bin/radicale", "radicale", "--config", configFile.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    return waitUntilItAnswers("radicale", logFile);
}

std::string CalDavServer::startXandikos() {
    if (tls_) return "xandikos serves plain http only";
    if (!fs::exists("/usr/bin/xandikos")) return "xandikos is not installed";
    fs::create_directories(folder_);
    const bool first = !fs::exists(calendarFolder());
    if (!recovered_.empty()) return recovered_;
    const std::string root = (folder_ / "root").string();
    const std::string port = std::to_string(port_);
    const std::string logFile = (folder_ / "xandikos.log").string();
    pid_ = fork();
    if (pid_ == 0) {
        const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execl("/usr/bin/xandikos", "xandikos", "-d", root.c_str(), "--defaults", "-l", "127.0.0.1",
              "-p", port.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string why = waitUntilItAnswers("xandikos", logFile);
    if (why.empty() && first) {
        const int status = Ask(port_, "PROPPATCH", "/user/calendars/calendar/",
                               "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                               "<D:propertyupdate xmlns:D=\"DAV:\"><D:set><D:prop>"
                               "<D:displayname>工作</D:displayname>"
                               "</D:prop></D:set></D:propertyupdate>");
        if (status != 207) {
            stop();
            why = "xandikos did not take the calendar's name (" + std::to_string(status) + ")";
        }
    }
    return why;
}

std::string CalDavServer::waitUntilItAnswers(const std::string& name, const std::string& logFile) {
    // A real server takes a moment to listen; it is asked until it answers or ends.
    for (int i = 0; i < 300; ++i) {
        if (Answers(port_)) return "";
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return name + " ended at start (see " + logFile + ")";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return name + " did not answer on its port";
}

void CalDavServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void CalDavServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    recovered_.clear();
    // Xandikos keeps its calendar in a git store and commits each write: killed in the middle
    // of one, it leaves the store's index locked, or an object's file written and never
    // committed, which it neither serves nor lists and refuses as there already. Its
    // administrator puts the store back to its last commit (the write never happened: its
    // answer never came).
    if (kind_ != ServerKind::Xandikos || !fs::exists(calendarFolder() / ".git")) return;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(calendarFolder() / ".git", ec))
        if (e.path().extension() == ".lock") fs::remove(e.path(), ec);
    const std::string reset =
        "/usr/bin/python3 -c 'import sys; from dulwich import porcelain; "
        "porcelain.reset(sys.argv[1], \"hard\"); porcelain.clean(sys.argv[1], sys.argv[1])' '" +
        calendarFolder().string() + "'";
    if (std::system(reset.c_str()) != 0) recovered_ = "xandikos's store could not be reset";
}

std::string CalDavServer::serverUrl() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string CalDavServer::calendarUrl() const {
    return serverUrl() + (kind_ == ServerKind::Radicale ? std::string(kUser) + "/cal/"
                                                        : std::string("user/calendars/calendar/"));
}

fs::path CalDavServer::calendarFolder() const {
    return kind_ == ServerKind::Radicale ? folder_ / "storage/collection-root" / kUser / "cal"
                                         : folder_ / "root/user/calendars/calendar";
}

int CalDavServer::storedEvents() const {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(calendarFolder(), ec))
        if (e.path().extension() == ".ics") ++n;
    return n;
}

}  // namespace quillet::sync::testing
