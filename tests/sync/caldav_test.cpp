// The CalDAV client over a scripted transport: what it reads from the servers' answers (any
// namespace prefixes, removed members, a listing paged with 507, the collection listed among
// its members) and what it asks (conditional writes, the fallback to PROPFIND).
#include "sync/caldav.h"

#include <gtest/gtest.h>

#include <deque>

namespace quillet::sync {
namespace {

class ScriptedTransport final : public Transport {
  public:
    std::deque<HttpResponse> answers;
    std::vector<HttpRequest> asked;
    HttpResponse send(const HttpRequest& r) override {
        asked.push_back(r);
        if (answers.empty()) throw std::logic_error("no answer left");
        HttpResponse a = answers.front();
        answers.pop_front();
        return a;
    }
    void answer(int status, const std::string& body) {
        HttpResponse a;
        a.status = status;
        a.body = QByteArray::fromStdString(body);
        answers.push_back(a);
    }
};

std::string Member(const std::string& href, const std::string& etag) {
    return "<x:response><x:href>" + href + "</x:href><x:propstat><x:prop><x:getetag>" + etag +
           "</x:getetag></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response>";
}
std::string Gone(const std::string& href) {
    return "<x:response><x:href>" + href +
           "</x:href><x:status>HTTP/1.1 404 Not Found</x:status></x:response>";
}
std::string Multistatus(const std::string& inner, const std::string& token) {
    return "<?xml version=\"1.0\"?><x:multistatus xmlns:x=\"DAV:\">" + inner + "<x:sync-token>" +
           token + "</x:sync-token></x:multistatus>";
}

TEST(CalDav, ASyncListingIsReadWithItsPagesRemovalsAndWithoutTheCollection) {
    ScriptedTransport t;
    CalDavCalendar cal(t, QUrl("https://dav.example.org/cal/"));
    t.answer(207, Multistatus(Member("/cal/", "\"c\"") + Member("/cal/a%20b.ics", "\"1\"") +
                                  Gone("/cal/old.ics") + Member("/cal/sub/", "\"s\"") +
                                  "<x:response><x:href>/cal/</x:href><x:status>HTTP/1.1 507 "
                                  "Insufficient Storage</x:status></x:response>",
                              "tok-2"));
    t.answer(207, Multistatus(Member("/cal/c.ics", "\"3\"") + Gone("/cal/a%20b.ics"), "tok-3"));
    const RemoteListing l = cal.list("tok-1");
    EXPECT_FALSE(l.complete);
    EXPECT_EQ(l.syncToken, "tok-3");
    ASSERT_EQ(l.changed.size(), 1u);
    EXPECT_EQ(l.changed[0].href, "/cal/c.ics");
    EXPECT_EQ(l.changed[0].etag, "\"3\"");
    EXPECT_EQ(l.removed, (std::vector<std::string>{"/cal/a%20b.ics", "/cal/old.ics"}));
    ASSERT_EQ(t.asked.size(), 2u);
    EXPECT_EQ(t.asked[0].method, "REPORT");
    EXPECT_TRUE(t.asked[1].body.contains("<D:sync-token>tok-2</D:sync-token>"));
}

TEST(CalDav, WithoutSyncCollectionTheETagsOfAFullListingAreUsed) {
    ScriptedTransport t;
    CalDavCalendar cal(t, QUrl("https://dav.example.org/cal/"));
    t.answer(501, "");
    t.answer(207, Multistatus(Member("/cal/", "\"c\"") + Member("/cal/a.ics", "\"1\""), ""));
    RemoteListing l = cal.list("");
    EXPECT_TRUE(l.complete);
    ASSERT_EQ(l.changed.size(), 1u);
    EXPECT_EQ(t.asked[1].method, "PROPFIND");
    // Once refused, it is not asked for again.
    t.answer(207, Multistatus(Member("/cal/a.ics", "\"2\""), ""));
    l = cal.list("");
    EXPECT_EQ(t.asked.back().method, "PROPFIND");
    EXPECT_EQ(l.changed[0].etag, "\"2\"");
}

TEST(CalDav, WritesAreConditionalAndTheServersAnswersAreTold) {
    ScriptedTransport t;
    CalDavCalendar cal(t, QUrl("https://dav.example.org/cal/"));
    HttpResponse created;
    created.status = 201;
    created.headers = {{"ETag", "\"9\""}};
    t.answers.push_back(created);
    EXPECT_EQ(cal.put(cal.hrefFor("x.ics"), "BEGIN:VCALENDAR", "").etag, "\"9\"");
    EXPECT_EQ(t.asked.back().url.toString(), "https://dav.example.org/cal/x.ics");
    EXPECT_TRUE(
        t.asked.back().headers.contains(qMakePair(QByteArray("If-None-Match"), QByteArray("*"))));
    t.answer(412, "");
    EXPECT_TRUE(cal.put("/cal/x.ics", "BEGIN:VCALENDAR", "\"9\"").preconditionFailed);
    EXPECT_TRUE(
        t.asked.back().headers.contains(qMakePair(QByteArray("If-Match"), QByteArray("\"9\""))));
    t.answer(400, "Invalid recurrence rules");
    EXPECT_TRUE(cal.put("/cal/x.ics", "BEGIN:VCALENDAR", "").refused);
    t.answer(404, "");
    EXPECT_TRUE(cal.remove("/cal/gone.ics", "\"1\""));  // already gone counts as removed
    t.answer(412, "");
    const RemoveResult changed = cal.remove("/cal/x.ics", "\"1\"");
    EXPECT_FALSE(changed);
    EXPECT_FALSE(changed.refused);  // changed there meanwhile, not refused
    // A delete the server refuses is that object's only: the sync goes on without it.
    for (int status : {403, 405, 500}) {
        t.answer(status, "");
        const RemoveResult kept = cal.remove("/cal/x.ics", "\"1\"");
        EXPECT_FALSE(kept);
        EXPECT_TRUE(kept.refused) << status;
        EXPECT_FALSE(kept.reason.empty());
    }
    t.answer(401, "");
    try {
        cal.remove("/cal/x.ics", "\"1\"");
        FAIL() << "a refused password must end the sync";
    } catch (const RemoteError& e) {
        EXPECT_TRUE(e.passwordRefused());
    }
    t.answer(207, "<html>not a multistatus</html>");
    EXPECT_THROW(cal.list(""), RemoteError);
}

std::string Props(const std::string& href, const std::string& props) {
    return "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\" "
           "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:response><d:href>" +
           href + "</d:href><d:propstat><d:prop>" + props +
           "</d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
}

// From a server root that is no DAV resource, through the well-known address, the principal
// and the calendar home to the calendars that hold events.
TEST(CalDav, DiscoveryGoesThroughTheWellKnownAddressPrincipalAndHome) {
    ScriptedTransport t;
    t.answer(405, "");
    t.answer(207, Props("/dav/",
                        "<d:current-user-principal><d:href>/dav/p/alice/</d:href>"
                        "</d:current-user-principal>") +
                      "</d:multistatus>");
    t.answer(207, Props("/dav/", "") + "</d:multistatus>");  // no home here
    t.answer(207, Props("/dav/p/alice/",
                        "<c:calendar-home-set><d:href>/dav/c/alice/</d:href>"
                        "</c:calendar-home-set>") +
                      "</d:multistatus>");
    const std::string cal =
        "<d:response><d:href>/dav/c/alice/work/</d:href><d:propstat><d:prop><d:resourcetype>"
        "<d:collection/><c:calendar/></d:resourcetype><d:displayname>工作</d:displayname>"
        "<c:supported-calendar-component-set><c:comp name=\"VEVENT\"/>"
        "</c:supported-calendar-component-set></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
        "</d:propstat></d:response>";
    const std::string tasks =
        "<d:response><d:href>/dav/c/alice/tasks/</d:href><d:propstat><d:prop><d:resourcetype>"
        "<d:collection/><c:calendar/></d:resourcetype><c:supported-calendar-component-set>"
        "<c:comp name=\"VTODO\"/></c:supported-calendar-component-set></d:prop>"
        "</d:propstat></d:response>";
    t.answer(207, Props("/dav/c/alice/", "<d:resourcetype><d:collection/></d:resourcetype>") + cal +
                      tasks + "</d:multistatus>");
    const std::vector<FoundCalendar> found = DiscoverCalendars(t, QUrl("https://dav.example.org/"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].url, "https://dav.example.org/dav/c/alice/work/");
    EXPECT_EQ(found[0].displayName, "工作");
    ASSERT_EQ(t.asked.size(), 5u);
    EXPECT_EQ(t.asked[1].url.toString(), "https://dav.example.org/.well-known/caldav");
    EXPECT_EQ(t.asked[4].headers.front(), qMakePair(QByteArray("Depth"), QByteArray("1")));

    // A refused password is said at once, the well-known address is not tried.
    ScriptedTransport refused;
    refused.answer(401, "");
    try {
        DiscoverCalendars(refused, QUrl("https://dav.example.org/"));
        FAIL();
    } catch (const RemoteError& e) {
        EXPECT_TRUE(e.passwordRefused());
    }
    EXPECT_EQ(refused.asked.size(), 1u);
}

}  // namespace
}  // namespace quillet::sync
