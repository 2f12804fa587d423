// A real CalDAV server for the end-to-end tests.
#include "tests/sync/radicale_server.h"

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

}  // namespace

std::string RadicaleServer::start(bool tls) {
    stop();
    tls_ = tls;
    if (!fs::exists("/usr/bin/radicale")) return "radicale is not installed";
    fs::create_directories(folder_);
    const fs::path calendar = folder_ / "storage/collection-root" / kUser / "cal";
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
    if (port_ == 0) port_ = FreePort();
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
    // A real server takes a moment to listen; it is asked until it answers or ends.
    for (int i = 0; i < 300; ++i) {
        if (Answers(port_)) return "";
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return "radicale ended at start (see " + logFile + ")";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    return "radicale did not answer on its port";
}

void RadicaleServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void RadicaleServer::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::string RadicaleServer::serverUrl() const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string RadicaleServer::calendarUrl() const {
    return serverUrl() + kUser + "/cal/";
}

int RadicaleServer::storedEvents() const {
    int n = 0;
    std::error_code ec;
    for (const auto& e :
         fs::directory_iterator(folder_ / "storage/collection-root" / kUser / "cal", ec))
        if (e.path().extension() == ".ics") ++n;
    return n;
}

}  // namespace quillet::sync::testing
