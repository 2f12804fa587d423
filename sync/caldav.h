// The CalDAV client (RFC 4791, WebDAV sync RFC 6578) over a Transport: discovery of the user's
// calendars from the server's address, and the RemoteCalendar of one calendar collection.
#pragma once

#include <QUrl>
#include <string>
#include <vector>

#include "sync/http.h"
#include "sync/remote_calendar.h"

namespace quillet::sync {

struct FoundCalendar {
    std::string url;  // absolute
    std::string displayName;
};

// From the server's address (or the address of a principal, a calendar home or a calendar)
// to the calendars that hold events: current-user-principal, then calendar-home-set, then the
// collections there. Throws RemoteError.
std::vector<FoundCalendar> DiscoverCalendars(Transport& transport, const QUrl& start);

// The line for a failed request (network fault or unexpected status), in Chinese.
std::string DescribeFailure(const HttpResponse& response);

class CalDavCalendar final : public RemoteCalendar {
  public:
    CalDavCalendar(Transport& transport, const QUrl& calendarUrl);
    RemoteListing list(const std::string& syncToken) override;
    std::vector<RemoteObject> fetch(const std::vector<std::string>& hrefs) override;
    std::string hrefFor(const std::string& fileName) const override;
    PutResult put(const std::string& href, const std::string& data,
                  const std::string& ifMatch) override;
    std::vector<PutResult> putAll(const std::vector<PutRequest>& writes) override;
    RemoveResult remove(const std::string& href, const std::string& etag) override;

  private:
    RemoteListing listByPropfind();
    HttpResponse send(const QByteArray& method, const QUrl& url, const QByteArray& body,
                      QList<QPair<QByteArray, QByteArray>> headers);
    QUrl urlOf(const std::string& href) const;

    Transport& transport_;
    QUrl calendar_;
    bool noSyncCollection_ = false;  // the server refused it once: PROPFIND from then on
};

}  // namespace quillet::sync
