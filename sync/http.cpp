// A small blocking HTTP client for the sync's worker thread.
#include "sync/http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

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

HttpResponse QtTransport::send(const HttpRequest& request) {
    HttpRequest current = request;
    for (int hop = 0;; ++hop) {
        HttpResponse r = once(current);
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
    }
}

HttpResponse QtTransport::once(const HttpRequest& request) {
    HttpResponse out;
    out.url = request.url;
    if (cancel_ && *cancel_) {
        out.failure = HttpResponse::Failure::Cancelled;
        return out;
    }
    QNetworkRequest nr(request.url);
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    QNetworkRequest::ManualRedirectPolicy);
    nr.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    nr.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    nr.setTransferTimeout(timeoutMs_);
    for (const auto& h : request.headers) nr.setRawHeader(h.first, h.second);
    if (!authorization_.isEmpty() && sameOrigin(request.url))
        nr.setRawHeader("Authorization", authorization_);

    QNetworkReply* reply = request.body.isEmpty() && request.method == "GET"
                               ? manager_->get(nr)
                               : manager_->sendCustomRequest(nr, request.method, request.body);
    QEventLoop loop;
    bool tooLarge = false, timedOut = false, cancelled = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64) {
        if (got > kMaxResponseBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The transfer limit covers a silent server; this one a server that trickles.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(timeoutMs_ * 4);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (cancel_ && *cancel_) {
            cancelled = true;
            reply->abort();
        }
    });
    watch.start(100);
    if (!reply->isFinished()) loop.exec();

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
