// A small blocking HTTP client for the sync's worker thread, over QNetworkAccessManager:
// certificates checked as the system does (no exceptions), a time limit per request, redirects
// followed only to addresses the sync may use, and Basic authentication sent only to the
// server the user named. Neither the password nor the Authorization header is ever logged or
// put into an address.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace quillet::sync {

struct HttpRequest {
    QByteArray method;  // GET, PUT, DELETE, PROPFIND, REPORT
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct HttpResponse {
    enum class Failure {
        None,         // an HTTP answer came (any status)
        Network,      // no connection, refused, reset, name not found
        Timeout,      // no answer within the time limit
        Certificate,  // the TLS certificate was not accepted
        Redirect,     // a redirect to an address the sync may not use, or too many
        TooLarge,     // the answer is larger than any calendar we read
        Cancelled,    // the program is ending
    };
    Failure failure = Failure::None;
    int status = 0;
    QByteArray body;
    QUrl url;        // the address that answered (after redirects)
    QString detail;  // the network layer's own text, for the error line
    QByteArray header(const QByteArray& name) const;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// What the CalDAV client sends through; tests put a fake behind it.
class Transport {
  public:
    virtual ~Transport() = default;
    virtual HttpResponse send(const HttpRequest& request) = 0;
    // Several requests at once; the answers in the order asked. This one sends them one after
    // the other.
    virtual std::vector<HttpResponse> sendAll(const std::vector<HttpRequest>& requests);
};

class QtTransport final : public Transport {
  public:
    // origin: the server the user named; credentials go only to its scheme, host and port.
    // cancel: set by the program when it ends; a request under way is then aborted.
    QtTransport(const QUrl& origin, const std::string& user, const std::string& password,
                std::shared_ptr<std::atomic<bool>> cancel, int timeoutMs = 30000);
    ~QtTransport() override;
    // Blocks the calling thread (which runs an event loop of its own meanwhile). Use the object
    // on the thread that made it only.
    HttpResponse send(const HttpRequest& request) override;
    // A few requests in flight at a time over connections kept open, the next one started as
    // soon as one is answered (a first sync of thousands of events waits for the server, not
    // for a round trip per event).
    std::vector<HttpResponse> sendAll(const std::vector<HttpRequest>& requests) override;

  private:
    struct Flight;
    // The requests as they are, redirects not followed.
    std::vector<HttpResponse> exchange(const std::vector<HttpRequest>& requests);
    HttpResponse followRedirects(HttpRequest current, HttpResponse first);
    QNetworkReply* start(const HttpRequest& request);
    HttpResponse finish(QNetworkReply* reply, const QUrl& url, bool tooLarge, bool timedOut,
                        bool cancelled);
    bool sameOrigin(const QUrl& url) const;

    QUrl origin_;
    QByteArray authorization_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    int timeoutMs_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};

// Largest answer read (a calendar of tens of thousands of events fits well).
inline constexpr qint64 kMaxResponseBytes = 64ll << 20;
// Requests in flight at once in sendAll (as many connections to the server).
inline constexpr int kRequestsInFlight = 6;

}  // namespace quillet::sync
