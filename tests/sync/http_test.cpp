// The transport's requests in flight, against a small HTTP server on loopback that answers each
// request after a pause: several at once over a few connections kept open, the answers in the
// order asked, and a connection dropped by the server failing only what it carried.
#include "sync/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet::sync::testing {
namespace {

// Answers PUT /N with 201 and ETag "N" after a pause, and drops the connection on /drop.
class SlowServer {
  public:
    SlowServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 64);
        socklen_t len = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int c = accept(listener_, nullptr, nullptr);
                if (c < 0) return;
                ++connections;
                std::lock_guard<std::mutex> lock(mutex_);
                served_.emplace_back([this, c] { serve(c); });
            }
        });
    }
    ~SlowServer() {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        acceptor_.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (std::thread& t : served_) t.join();
    }

    int port = 0;
    std::atomic<int> connections{0}, busiest{0};

  private:
    void serve(int c) {
        std::string in;
        char buf[4096];
        for (;;) {
            size_t head;
            while ((head = in.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) return (void)close(c);
                in.append(buf, static_cast<size_t>(n));
            }
            const std::string header = in.substr(0, head);
            size_t length = 0;
            if (const size_t at = header.find("Content-Length: "); at != std::string::npos)
                length = std::stoul(header.substr(at + 16));
            while (in.size() < head + 4 + length) {
                const ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) return (void)close(c);
                in.append(buf, static_cast<size_t>(n));
            }
            const std::string path =
                header.substr(header.find(' ') + 1,
                              header.find(' ', header.find(' ') + 1) - header.find(' ') - 1);
            in.erase(0, head + 4 + length);
            const int now = ++active_;
            for (int b = busiest; now > b && !busiest.compare_exchange_weak(b, now);) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            --active_;
            if (path == "/drop") return (void)close(c);
            const std::string answer = "HTTP/1.1 201 Created\r\nETag: \"" + path.substr(1) +
                                       "\"\r\nContent-Length: 0\r\n\r\n";
            (void)!write(c, answer.data(), answer.size());
        }
    }

    int listener_ = -1;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> served_;
    std::atomic<int> active_{0};
};

TEST(Transport, SeveralRequestsAreInFlightOverKeptConnectionsAndAnsweredInOrder) {
    SlowServer server;
    const QUrl origin(QStringLiteral("http://127.0.0.1:%1/").arg(server.port));
    QtTransport transport(origin, "", "", nullptr, 10000);
    std::vector<HttpRequest> requests;
    for (int i = 0; i < 36; ++i)
        requests.push_back({"PUT", origin.resolved(QUrl(QString::number(i))), {}, "BEGIN:X"});
    requests[20].url = origin.resolved(QUrl(QStringLiteral("drop")));

    const auto started = std::chrono::steady_clock::now();
    const std::vector<HttpResponse> answers = transport.sendAll(requests);
    const auto took = std::chrono::steady_clock::now() - started;

    ASSERT_EQ(answers.size(), requests.size());
    for (int i = 0; i < 36; ++i) {
        if (i == 20) {
            EXPECT_EQ(answers[i].failure, HttpResponse::Failure::Network);
            continue;
        }
        EXPECT_EQ(answers[i].failure, HttpResponse::Failure::None) << i;
        EXPECT_EQ(answers[i].status, 201) << i;
        EXPECT_EQ(answers[i].header("ETag").toStdString(), "\"" + std::to_string(i) + "\"");
    }
    EXPECT_GT(server.busiest, 1);
    EXPECT_LE(server.busiest, kRequestsInFlight);
    // Kept open: a connection per request in flight, and two more for the dropped one (the
    // network layer tries a request once more when a kept connection closes under it).
    EXPECT_LE(server.connections, kRequestsInFlight + 2);
    // One after the other they take 36 pauses.
    EXPECT_LT(took, std::chrono::milliseconds(36 * 60));
}

}  // namespace
}  // namespace quillet::sync::testing
