// A small blocking HTTP client for the sync's worker thread.
#include "sync/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <functional>

#include "sync/url_rules.h"

namespace quillet::sync {

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

QtTransport::QtTransport(const QUrl& origin, const std::string& user, const std::string& password,
                         std::shared_ptr<std::atomic<bool>> cancel, int timeoutMs)
    : origin_(origin),
      cancel_(std::move(cancel)),
      timeoutMs_(timeoutMs),
      manager_(std::make_unique<QNetworkAccessManager>()) {
    if (!user.empty() || !password.empty())
        authorization_ = "Basic " + QByteArray::fromStdString(user + ":" + password).toBase64();
    // No cache and no cookie jar on disk: nothing of an answer is written anywhere.
    manager_->setCookieJar(nullptr);
}

QtTransport::~QtTransport() = default;

bool QtTransport::sameOrigin(const QUrl& url) const {
    return url.scheme().compare(origin_.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(origin_.host(), Qt::CaseInsensitive) == 0 &&
           url.port(url.scheme() == QStringLiteral("https") ? 443 : 80) ==
               origin_.port(origin_.scheme() == QStringLiteral("https") ? 443 : 80);
}

std::vector<HttpResponse> Transport::sendAll(const std::vector<HttpRequest>& requests) {
    std::vector<HttpResponse> out;
    out.reserve(requests.size());
    for (const HttpRequest& r : requests) out.push_back(send(r));
    return out;
}

HttpResponse QtTransport::send(const HttpRequest& request) {
    return sendAll({request}).front();
}

std::vector<HttpResponse> QtTransport::sendAll(const std::vector<HttpRequest>& requests) {
    std::vector<HttpResponse> out = exchange(requests);
    for (size_t i = 0; i < requests.size(); ++i) out[i] = followRedirects(requests[i], out[i]);
    return out;
}

HttpResponse QtTransport::followRedirects(HttpRequest current, HttpResponse r) {
    for (int hop = 0;; ++hop) {
        const bool redirect = r.failure == HttpResponse::Failure::None &&
                              (r.status == 301 || r.status == 302 || r.status == 303 ||
                               r.status == 307 || r.status == 308);
        if (!redirect) return r;
        const QUrl next = current.url.resolved(QUrl(QString::fromUtf8(r.header("Location"))));
        if (hop >= 5 || !CheckServerUrl(next).empty()) {
            HttpResponse refused;
            refused.failure = HttpResponse::Failure::Redirect;
            refused.url = current.url;
            refused.detail = next.toString(QUrl::RemoveUserInfo);
            return refused;
        }
        current.url = next;
        // A 303 asks for the answer by GET; the others repeat the request as it was.
        if (r.status == 303) {
            current.method = "GET";
            current.body.clear();
        }
        r = exchange({current}).front();
    }
}

QNetworkReply* QtTransport::start(const HttpRequest& request) {
    QNetworkRequest nr(request.url);
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    QNetworkRequest::ManualRedirectPolicy);
    nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    nr.setTransferTimeout(timeoutMs_);
    for (const auto& h : request.headers) nr.setRawHeader(h.first, h.second);
    if (!authorization_.isEmpty() && sameOrigin(request.url))
        nr.setRawHeader("Authorization", authorization_);
    return request.body.isEmpty() && request.method == "GET"
               ? manager_->get(nr)
               : manager_->sendCustomRequest(nr, request.method, request.body);
}

// One request on its way: its reply, and what ended it early.
struct QtTransport::Flight {
    size_t index = 0;
    QNetworkReply* reply = nullptr;
    std::unique_ptr<QTimer> deadline;
    bool tooLarge = false, timedOut = false, cancelled = false;
};

std::vector<HttpResponse> QtTransport::exchange(const std::vector<HttpRequest>& requests) {
    std::vector<HttpResponse> out(requests.size());
    std::vector<std::unique_ptr<Flight>> flights;
    size_t next = 0, done = 0;
    QEventLoop loop;
    const auto cancelledNow = [this] { return cancel_ && cancel_->load(); };
    std::function<void()> launch;
    const auto land = [&](Flight* f) {
        out[f->index] =
            finish(f->reply, requests[f->index].url, f->tooLarge, f->timedOut, f->cancelled);
        f->deadline->stop();
        f->reply = nullptr;
        ++done;
        launch();
        if (done == requests.size()) loop.quit();
    };
    launch = [&] {
        int inFlight = 0;
        for (const auto& f : flights)
            if (f->reply) ++inFlight;
        while (next < requests.size() && inFlight < kRequestsInFlight) {
            const size_t i = next++;
            if (cancelledNow()) {
                out[i].url = requests[i].url;
                out[i].failure = HttpResponse::Failure::Cancelled;
                ++done;
                continue;
            }
            auto f = std::make_unique<Flight>();
            Flight* raw = f.get();
            raw->index = i;
            raw->reply = start(requests[i]);
            ++inFlight;
            QNetworkReply* reply = raw->reply;
            QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                             [raw, reply](qint64 got, qint64) {
                                 if (got > kMaxResponseBytes && raw->reply == reply) {
                                     raw->tooLarge = true;
                                     reply->abort();
                                 }
                             });
            // The transfer limit covers a silent server; this one a server that trickles.
            raw->deadline = std::make_unique<QTimer>();
            raw->deadline->setSingleShot(true);
            QObject::connect(raw->deadline.get(), &QTimer::timeout, &loop, [raw] {
                if (!raw->reply) return;
                raw->timedOut = true;
                raw->reply->abort();
            });
            raw->deadline->start(timeoutMs_ * 4);
            flights.push_back(std::move(f));
            // Connected last: an answer already there lands at once.
            if (reply->isFinished()) {
                QMetaObject::invokeMethod(
                    &loop,
                    [raw, reply, &land] {
                        if (raw->reply == reply) land(raw);
                    },
                    Qt::QueuedConnection);
            } else {
                QObject::connect(reply, &QNetworkReply::finished, &loop, [raw, reply, &land] {
                    if (raw->reply == reply) land(raw);
                });
            }
        }
    };
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (!cancelledNow()) return;
        for (const auto& f : flights)
            if (f->reply && !f->cancelled) {
                f->cancelled = true;
                f->reply->abort();
            }
    });
    watch.start(100);
    launch();
    if (done < requests.size()) loop.exec();
    return out;
}

HttpResponse QtTransport::finish(QNetworkReply* reply, const QUrl& url, bool tooLarge,
                                 bool timedOut, bool cancelled) {
    HttpResponse out;
    out.url = url;
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto& pair : reply->rawHeaderPairs()) out.headers.append(pair);
    const QNetworkReply::NetworkError error = reply->error();
    if (!tooLarge && !timedOut && !cancelled && reply->isOpen()) out.body = reply->readAll();
    out.detail = reply->errorString();
    reply->deleteLater();

    if (cancelled) {
        out.failure = HttpResponse::Failure::Cancelled;
    } else if (tooLarge) {
        out.failure = HttpResponse::Failure::TooLarge;
    } else if (timedOut || error == QNetworkReply::TimeoutError ||
               error == QNetworkReply::OperationCanceledError) {
        out.failure = HttpResponse::Failure::Timeout;
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
        out.failure = HttpResponse::Failure::Certificate;
    } else if (out.status == 0 && error != QNetworkReply::NoError) {
        out.failure = HttpResponse::Failure::Network;
    }
    if (out.failure != HttpResponse::Failure::None) out.status = 0;
    return out;
}

}  // namespace quillet::sync
