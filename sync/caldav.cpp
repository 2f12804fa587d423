// The CalDAV client over a Transport.
#include "sync/caldav.h"

#include <QXmlStreamReader>
#include <map>
#include <set>

namespace quillet::sync {
namespace {

const QString kDav = QStringLiteral("DAV:");
const QString kCalDav = QStringLiteral("urn:ietf:params:xml:ns:caldav");

// One <response> of a multistatus answer: its href, the status of the whole response (a
// removed object in a sync report) and the properties found with a 2xx status.
struct DavResponse {
    QString href;
    int status = 0;
    QString etag;
    QString displayName;
    QString calendarData;
    QStringList hrefProps;  // hrefs inside current-user-principal or calendar-home-set
    bool isCalendar = false;
    bool isCollection = false;
    QStringList components;  // supported-calendar-component-set
};
struct Multistatus {
    std::vector<DavResponse> responses;
    QString syncToken;
};

int StatusOfLine(const QString& line) {
    // "HTTP/1.1 404 Not Found"
    const QStringList parts = line.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? parts[1].toInt() : 0;
}

// Reads a multistatus body; false when it is not one.
bool ReadMultistatus(const QByteArray& body, Multistatus& out) {
    QXmlStreamReader xml(body);
    bool sawRoot = false;
    DavResponse current;
    DavResponse propstat;  // properties of the propstat being read
    int depthInResponse = 0;
    bool inResponse = false, inPropstat = false, inProp = false;
    QString propName;  // the property element being read (within prop)
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView ns = xml.namespaceUri();
            const QStringView name = xml.name();
            if (!sawRoot) {
                if (ns != kDav || name != u"multistatus") return false;
                sawRoot = true;
                continue;
            }
            if (!inResponse) {
                if (ns == kDav && name == u"response") {
                    inResponse = true;
                    current = DavResponse();
                } else if (ns == kDav && name == u"sync-token") {
                    out.syncToken = xml.readElementText().trimmed();
                }
                continue;
            }
            ++depthInResponse;
            if (!inPropstat) {
                if (ns == kDav && name == u"href" && depthInResponse == 1) {
                    current.href = xml.readElementText().trimmed();
                    --depthInResponse;
                } else if (ns == kDav && name == u"status" && depthInResponse == 1) {
                    current.status = StatusOfLine(xml.readElementText());
                    --depthInResponse;
                } else if (ns == kDav && name == u"propstat") {
                    inPropstat = true;
                    propstat = DavResponse();
                }
                continue;
            }
            if (!inProp) {
                if (ns == kDav && name == u"prop") {
                    inProp = true;
                } else if (ns == kDav && name == u"status") {
                    propstat.status = StatusOfLine(xml.readElementText());
                    --depthInResponse;
                }
                continue;
            }
            if (propName.isEmpty()) {
                propName =
                    (ns == kCalDav ? QStringLiteral("C:") : QStringLiteral("D:")) + name.toString();
                if (ns != kDav && ns != kCalDav) propName = QStringLiteral("X:") + name.toString();
                if (propName == u"D:getetag") {
                    propstat.etag = xml.readElementText().trimmed();
                    propName.clear();
                    --depthInResponse;
                } else if (propName == u"D:displayname") {
                    propstat.displayName = xml.readElementText().trimmed();
                    propName.clear();
                    --depthInResponse;
                } else if (propName == u"C:calendar-data") {
                    propstat.calendarData = xml.readElementText();
                    propName.clear();
                    --depthInResponse;
                }
                continue;
            }
            // Inside a property with children.
            if (ns == kDav && name == u"href") {
                propstat.hrefProps.append(xml.readElementText().trimmed());
                --depthInResponse;
            } else if (propName == u"D:resourcetype") {
                if (ns == kDav && name == u"collection") propstat.isCollection = true;
                if (ns == kCalDav && name == u"calendar") propstat.isCalendar = true;
            } else if (propName == u"C:supported-calendar-component-set" && ns == kCalDav &&
                       name == u"comp") {
                propstat.components.append(
                    xml.attributes().value(QStringLiteral("name")).toString());
            }
        } else if (xml.isEndElement()) {
            if (!inResponse) continue;
            if (depthInResponse == 0) {
                // </response>
                inResponse = false;
                out.responses.push_back(current);
                continue;
            }
            --depthInResponse;
            const QStringView ns = xml.namespaceUri();
            const QStringView name = xml.name();
            if (inProp && !propName.isEmpty() && depthInResponse == 2) {
                propName.clear();
            } else if (inProp && ns == kDav && name == u"prop") {
                inProp = false;
            } else if (inPropstat && ns == kDav && name == u"propstat") {
                inPropstat = false;
                // A propstat without a status line counts as found.
                if (propstat.status == 0 || (propstat.status >= 200 && propstat.status < 300)) {
                    if (!propstat.etag.isEmpty()) current.etag = propstat.etag;
                    if (!propstat.displayName.isEmpty()) current.displayName = propstat.displayName;
                    if (!propstat.calendarData.isEmpty())
                        current.calendarData = propstat.calendarData;
                    current.hrefProps += propstat.hrefProps;
                    current.isCalendar |= propstat.isCalendar;
                    current.isCollection |= propstat.isCollection;
                    current.components += propstat.components;
                }
            }
        }
    }
    return sawRoot && !xml.hasError();
}

QByteArray Xml(const char* text) {
    return QByteArray(R"(<?xml version="1.0" encoding="utf-8"?>)") + text;
}

HttpResponse Propfind(Transport& t, const QUrl& url, const char* depth, const QByteArray& body) {
    HttpRequest r;
    r.method = "PROPFIND";
    r.url = url;
    r.headers = {{"Depth", depth}, {"Content-Type", "application/xml; charset=utf-8"}};
    r.body = body;
    return t.send(r);
}

void ThrowOnFailure(const HttpResponse& r) {
    if (r.failure != HttpResponse::Failure::None) throw RemoteError(DescribeFailure(r));
    if (r.status == 401 || r.status == 403) throw RemoteError(DescribeFailure(r), true);
}

Multistatus ExpectMultistatus(const HttpResponse& r) {
    ThrowOnFailure(r);
    if (r.status != 207) throw RemoteError(DescribeFailure(r));
    Multistatus m;
    if (!ReadMultistatus(r.body, m))
        throw RemoteError("服务器的回答无法读取（不是 WebDAV 的多状态回答）");
    return m;
}

// Hrefs compared the way servers differ in writing them (percent encoding, a trailing slash).
QString PathKey(const QUrl& base, const QString& href) {
    QString p = base.resolved(QUrl(href)).path(QUrl::FullyDecoded);
    if (p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

}  // namespace

std::string DescribeFailure(const HttpResponse& r) {
    using F = HttpResponse::Failure;
    switch (r.failure) {
        case F::Network:
            return "无法连接服务器：" + r.detail.toStdString();
        case F::Timeout:
            return "服务器没有及时回答";
        case F::Certificate:
            return "服务器的证书未通过检查，没有连接：" + r.detail.toStdString();
        case F::Redirect:
            return "服务器把请求转到了不能使用的地址：" + r.detail.toStdString();
        case F::TooLarge:
            return "服务器的回答太大";
        case F::Cancelled:
            return "同步已中止";
        case F::None:
            break;
    }
    if (r.status == 401 || r.status == 403) return "服务器拒绝了用户名或密码";
    if (r.status == 404) return "服务器上找不到这个地址";
    return "服务器回答了错误 " + std::to_string(r.status);
}

namespace {
std::vector<FoundCalendar> DiscoverFrom(Transport& t, const QUrl& start) {
    static const QByteArray kPrincipal =
        Xml(R"(<D:propfind xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop>)"
            R"(<D:current-user-principal/><C:calendar-home-set/><D:resourcetype/><D:displayname/>)"
            R"(<C:supported-calendar-component-set/></D:prop></D:propfind>)");
    auto first = [&](const QUrl& url) {
        Multistatus m = ExpectMultistatus(Propfind(t, url, "0", kPrincipal));
        if (m.responses.empty()) throw RemoteError("服务器的回答中没有这个地址");
        return m.responses.front();
    };
    auto isEventCalendar = [](const DavResponse& r) {
        return r.isCalendar &&
               (r.components.isEmpty() || r.components.contains(QStringLiteral("VEVENT")));
    };
    DavResponse here = first(start);
    if (isEventCalendar(here))
        return {{start.toString().toStdString(), here.displayName.toStdString()}};

    QUrl home;
    if (!here.hrefProps.isEmpty()) {
        // A calendar-home-set on the address itself, or the principal to ask for one.
        DavResponse principal = here;
        bool ownHome = false;
        {
            Multistatus m = ExpectMultistatus(Propfind(
                t, start, "0",
                Xml(R"(<D:propfind xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)"
                    R"(<D:prop><C:calendar-home-set/></D:prop></D:propfind>)")));
            if (!m.responses.empty() && !m.responses.front().hrefProps.isEmpty()) {
                home = start.resolved(QUrl(m.responses.front().hrefProps.front()));
                ownHome = true;
            }
        }
        if (!ownHome) {
            const QUrl principalUrl = start.resolved(QUrl(principal.hrefProps.front()));
            Multistatus m = ExpectMultistatus(Propfind(
                t, principalUrl, "0",
                Xml(R"(<D:propfind xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)"
                    R"(<D:prop><C:calendar-home-set/></D:prop></D:propfind>)")));
            if (m.responses.empty() || m.responses.front().hrefProps.isEmpty())
                throw RemoteError("服务器没有说明日历放在哪里（calendar-home-set）");
            home = principalUrl.resolved(QUrl(m.responses.front().hrefProps.front()));
        }
    } else {
        home = start;  // perhaps the calendar home itself
    }
    Multistatus m = ExpectMultistatus(Propfind(t, home, "1", kPrincipal));
    std::vector<FoundCalendar> found;
    for (const DavResponse& r : m.responses) {
        if (!isEventCalendar(r)) continue;
        const QUrl url = home.resolved(QUrl(r.href));
        QString name = r.displayName;
        if (name.isEmpty()) name = url.path().section(QLatin1Char('/'), -2, -2);
        found.push_back({url.toString().toStdString(), name.toStdString()});
    }
    return found;
}

}  // namespace

std::vector<FoundCalendar> DiscoverCalendars(Transport& t, const QUrl& start) {
    // The root of a server is often no DAV resource of its own: its well-known address leads
    // to the user's principal (RFC 6764). Asked only when the user typed the server's root.
    const bool root = start.path().isEmpty() || start.path() == QStringLiteral("/");
    const QUrl known = start.resolved(QUrl(QStringLiteral("/.well-known/caldav")));
    try {
        std::vector<FoundCalendar> found = DiscoverFrom(t, start);
        if (!found.empty() || !root) return found;
    } catch (const RemoteError& e) {
        if (!root || e.passwordRefused()) throw;
        try {
            return DiscoverFrom(t, known);
        } catch (const RemoteError& again) {
            if (again.passwordRefused()) throw;
            throw e;  // what the address the user typed said
        }
    }
    try {
        return DiscoverFrom(t, known);
    } catch (const RemoteError& e) {
        if (e.passwordRefused()) throw;
        return {};
    }
}

CalDavCalendar::CalDavCalendar(Transport& transport, const QUrl& calendarUrl)
    : transport_(transport), calendar_(calendarUrl) {
    if (!calendar_.path().endsWith(QLatin1Char('/')))
        calendar_.setPath(calendar_.path() + QLatin1Char('/'));
}

HttpResponse CalDavCalendar::send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                                  QList<QPair<QByteArray, QByteArray>> headers) {
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.body = body;
    r.headers = std::move(headers);
    return transport_.send(r);
}

QUrl CalDavCalendar::urlOf(const std::string& href) const {
    return calendar_.resolved(QUrl(QString::fromStdString(href)));
}

std::string CalDavCalendar::hrefFor(const std::string& fileName) const {
    return calendar_.resolved(QUrl(QString::fromStdString(fileName)))
        .path(QUrl::FullyEncoded)
        .toStdString();
}

RemoteListing CalDavCalendar::list(const std::string& syncToken) {
    if (noSyncCollection_) return listByPropfind();
    const QByteArray body =
        Xml(R"(<D:sync-collection xmlns:D="DAV:"><D:sync-token>)") +
        QString::fromStdString(syncToken).toHtmlEscaped().toUtf8() +
        R"(</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>)";
    const HttpResponse r =
        send("REPORT", calendar_, body,
             {{"Depth", "0"}, {"Content-Type", "application/xml; charset=utf-8"}});
    if (r.failure != HttpResponse::Failure::None) ThrowOnFailure(r);
    if (r.status != 207) {
        // A token the server no longer knows: start again with a complete listing.
        if (!syncToken.empty() && (r.status == 403 || r.status == 409) &&
            r.body.contains("valid-sync-token"))
            return list("");
        if (r.status == 401) ThrowOnFailure(r);
        // No sync-collection here (or it is refused): compare ETags of a full listing.
        noSyncCollection_ = true;
        return listByPropfind();
    }
    Multistatus m;
    if (!ReadMultistatus(r.body, m))
        throw RemoteError("服务器的回答无法读取（不是 WebDAV 的多状态回答）");
    RemoteListing out;
    out.complete = syncToken.empty();
    out.syncToken = m.syncToken.toStdString();
    const QString self = PathKey(calendar_, calendar_.path());
    bool truncated = false;
    std::map<std::string, std::string> changed;
    std::set<std::string> removed;
    for (const DavResponse& d : m.responses) {
        if (PathKey(calendar_, d.href) == self) {
            // The collection itself: a 507 says the answer was cut short (RFC 6578 3.6).
            truncated |= d.status == 507;
            continue;
        }
        if (d.href.endsWith(QLatin1Char('/'))) continue;  // a collection is never an event
        const std::string href =
            calendar_.resolved(QUrl(d.href)).path(QUrl::FullyEncoded).toStdString();
        if (d.status == 404) {
            removed.insert(href);
            changed.erase(href);
        } else if (!d.etag.isEmpty()) {
            changed[href] = d.etag.toStdString();
            removed.erase(href);
        }
    }
    // Servers page long answers: ask on from the token that came with the part.
    for (int page = 0; truncated && !out.syncToken.empty() && page < 1000; ++page) {
        const RemoteListing more = list(out.syncToken);
        truncated = false;
        if (more.complete) {  // the server forgot its own token: its listing is whole
            return more;
        }
        for (const RemoteEtag& e : more.changed) {
            changed[e.href] = e.etag;
            removed.erase(e.href);
        }
        for (const std::string& h : more.removed) {
            removed.insert(h);
            changed.erase(h);
        }
        out.syncToken = more.syncToken;
    }
    for (const auto& [href, etag] : changed) out.changed.push_back({href, etag});
    if (!out.complete) out.removed.assign(removed.begin(), removed.end());
    return out;
}

RemoteListing CalDavCalendar::listByPropfind() {
    const Multistatus m = ExpectMultistatus(
        Propfind(transport_, calendar_, "1",
                 Xml(R"(<D:propfind xmlns:D="DAV:"><D:prop><D:getetag/><D:resourcetype/>)"
                     R"(</D:prop></D:propfind>)")));
    RemoteListing out;
    const QString self = PathKey(calendar_, calendar_.path());
    for (const DavResponse& d : m.responses) {
        if (d.isCollection || PathKey(calendar_, d.href) == self || d.etag.isEmpty()) continue;
        out.changed.push_back(
            {calendar_.resolved(QUrl(d.href)).path(QUrl::FullyEncoded).toStdString(),
             d.etag.toStdString()});
    }
    return out;
}

std::vector<RemoteObject> CalDavCalendar::fetch(const std::vector<std::string>& hrefs) {
    std::vector<RemoteObject> out;
    constexpr size_t kBatch = 200;
    for (size_t i = 0; i < hrefs.size(); i += kBatch) {
        QByteArray body =
            Xml(R"(<C:calendar-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)"
                R"(<D:prop><D:getetag/><C:calendar-data/></D:prop>)");
        std::map<QString, std::string> asked;
        for (size_t j = i; j < std::min(hrefs.size(), i + kBatch); ++j) {
            body += "<D:href>" + QString::fromStdString(hrefs[j]).toHtmlEscaped().toUtf8() +
                    "</D:href>";
            asked[PathKey(calendar_, QString::fromStdString(hrefs[j]))] = hrefs[j];
        }
        body += "</C:calendar-multiget>";
        const Multistatus m = ExpectMultistatus(
            send("REPORT", calendar_, body,
                 {{"Depth", "1"}, {"Content-Type", "application/xml; charset=utf-8"}}));
        for (const DavResponse& d : m.responses) {
            const auto it = asked.find(PathKey(calendar_, d.href));
            if (it == asked.end() || d.calendarData.isEmpty()) continue;
            out.push_back({it->second, d.etag.toStdString(), d.calendarData.toStdString()});
        }
    }
    return out;
}

PutResult CalDavCalendar::put(const std::string& href, const std::string& data,
                              const std::string& ifMatch) {
    return putAll({{href, data, ifMatch}}).front();
}

std::vector<PutResult> CalDavCalendar::putAll(const std::vector<PutRequest>& writes) {
    std::vector<HttpRequest> requests;
    requests.reserve(writes.size());
    for (const PutRequest& w : writes) {
        HttpRequest r;
        r.method = "PUT";
        r.url = urlOf(w.href);
        r.body = QByteArray::fromStdString(w.data);
        r.headers = {{"Content-Type", "text/calendar; charset=utf-8"}};
        if (w.ifMatch.empty())
            r.headers.append(qMakePair(QByteArray("If-None-Match"), QByteArray("*")));
        else
            r.headers.append(
                qMakePair(QByteArray("If-Match"), QByteArray::fromStdString(w.ifMatch)));
        requests.push_back(std::move(r));
    }
    const std::vector<HttpResponse> answers = transport_.sendAll(requests);
    std::vector<PutResult> out(answers.size());
    for (size_t i = 0; i < answers.size(); ++i) {
        const HttpResponse& r = answers[i];
        if (r.status == 412) {
            out[i].preconditionFailed = true;
            continue;
        }
        if (r.failure != HttpResponse::Failure::None || r.status == 401) ThrowOnFailure(r);
        // Any other answer but success refuses this object only: its content (a bad request, a
        // CalDAV precondition, a rule the server's parser fails on with a 500), or a right that
        // this one object lacks. The others may still go up.
        if (r.status < 200 || r.status >= 300) {
            out[i].refused = true;
            out[i].reason =
                r.status == 403 ? std::string("服务器不允许写入（错误 403）") : DescribeFailure(r);
            continue;
        }
        out[i].etag = r.header("ETag").toStdString();
    }
    return out;
}

RemoveResult CalDavCalendar::remove(const std::string& href, const std::string& etag) {
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!etag.empty())
        headers.append(qMakePair(QByteArray("If-Match"), QByteArray::fromStdString(etag)));
    const HttpResponse r = send("DELETE", urlOf(href), {}, headers);
    RemoveResult out;
    if (r.status == 412) return out;
    if (r.status == 404 || r.status == 410) {
        out.removed = true;
        return out;
    }
    if (r.failure != HttpResponse::Failure::None || r.status == 401) ThrowOnFailure(r);
    // Any other refusal concerns this object only: it stays, and the others go on.
    if (r.status < 200 || r.status >= 300) {
        out.refused = true;
        out.reason =
            r.status == 403 ? std::string("服务器不允许删除（错误 403）") : DescribeFailure(r);
        return out;
    }
    out.removed = true;
    return out;
}

}  // namespace quillet::sync
