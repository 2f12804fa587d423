// The rules of the two-way sync, over a calendar in memory: what each side's change, delete or
// new record becomes, conflicts, events no record can hold, and syncs cut short at any write.
#include "sync/two_way_sync.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "calendar/holidays.h"
#include "core/gb18030.h"
#include "sync/event_mapping.h"
#include "tests/exchange/kinds_fixture.h"
#include "tests/sync/fake_calendar.h"

namespace quillet::sync {
namespace {

using quillet::testing::Day;
using quillet::testing::Make;
using testing::FakeCalendar;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}
const DateValue kNow = Day(2026, 12, 24) + EncodeTime(10, 0, 0);

// One program folder: its table and its sync state.
struct Folder {
    explicit Folder(uint32_t ticks) : clock(kNow, ticks) {}
    ScheduleTable table;
    SyncState state;
    FakeClock clock;
    std::string storeError;

    SyncReport sync(FakeCalendar& server) {
        RemoteSyncResult remote = SyncWithRemote(table.records(), state, server, Lunar(), kNow);
        ApplyResult applied =
            ApplyLocalChanges(table, std::move(remote), clock, [this] { return storeError; });
        if (applied.state) state = std::move(*applied.state);
        clock.setTicks(clock.tickCount() + 1000);
        return applied.report;
    }
    void add(const std::string& subject) {
        std::vector<ScheduleRecord> all = table.records();
        all.push_back(Make(subject, Day(2027, 1, 5), Day(2027, 1, 5), "", ""));
        all.back().setText(Field::Key, MakeRecordKey(subject, clock.tickCount() + all.size()));
        table.assign(std::move(all));
    }
    ScheduleRecord* find(const std::string& subject, std::vector<ScheduleRecord>& all) {
        for (ScheduleRecord& r : all)
            if (r.text(Field::Subject) == subject) return &r;
        return nullptr;
    }
    void rename(const std::string& from, const std::string& to) {
        std::vector<ScheduleRecord> all = table.records();
        find(from, all)->setText(Field::Subject, to);
        table.assign(std::move(all));
    }
    void remind(const std::string& subject, DateValue at) {
        std::vector<ScheduleRecord> all = table.records();
        find(subject, all)->setDate(Field::RemindedAt, at);
        table.assign(std::move(all));
    }
    void remove(const std::string& subject) {
        std::vector<ScheduleRecord> all = table.records();
        all.erase(std::find_if(all.begin(), all.end(), [&](const ScheduleRecord& r) {
            return r.text(Field::Subject) == subject;
        }));
        table.assign(std::move(all));
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> s;
        for (size_t i = 0; i < table.recordCount(); ++i)
            s.push_back(table.record(i).text(Field::Subject));
        std::sort(s.begin(), s.end());
        return s;
    }
};

std::vector<std::string> ServerSubjects(const FakeCalendar& server) {
    std::vector<std::string> s;
    for (const auto& [href, o] : server.objects)
        s.push_back(ReadServerEvent(o.data, Lunar()).summary);
    std::sort(s.begin(), s.end());
    return s;
}

struct Counts {
    int sent, fetched, deletedHere, deletedThere, conflicts, left;
};
Counts CountsOf(const SyncReport& r) {
    return {r.sent,         r.fetched,   r.deletedHere,
            r.deletedThere, r.conflicts, static_cast<int>(r.leftOnServer.size())};
}
bool operator==(const Counts& a, const Counts& b) {
    return std::tie(a.sent, a.fetched, a.deletedHere, a.deletedThere, a.conflicts, a.left) ==
           std::tie(b.sent, b.fetched, b.deletedHere, b.deletedThere, b.conflicts, b.left);
}
std::ostream& operator<<(std::ostream& o, const Counts& c) {
    return o << "sent " << c.sent << " fetched " << c.fetched << " deletedHere " << c.deletedHere
             << " deletedThere " << c.deletedThere << " conflicts " << c.conflicts << " left "
             << c.left;
}

const char* kHourlyEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other//EN\r\nBEGIN:VEVENT\r\n"
    "UID:hourly-1\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261201T090000\r\n"
    "RRULE:FREQ=HOURLY\r\nSUMMARY:每小时喝水\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

// Folder a ("here") and folder b (another copy, the server's other client) both hold 会议
// after their first syncs; each case changes one side or both, then a syncs.
TEST(TwoWaySync, EachSideChangedDeletedNewConflictUnchangedUnrepresentable) {
    struct Case {
        const char* name;
        std::function<void(Folder& a, Folder& b, FakeCalendar& server)> act;
        Counts counts;                   // of a's sync
        std::vector<std::string> after;  // a's subjects, then the server's
    };
    const std::vector<Case> cases = {
        {"unchanged", [](Folder&, Folder&, FakeCalendar&) {}, {0, 0, 0, 0, 0, 0}, {"会议"}},
        {"new here",
         [](Folder& a, Folder&, FakeCalendar&) { a.add("新的"); },
         {1, 0, 0, 0, 0, 0},
         {"会议", "新的"}},
        {"new there",
         [](Folder&, Folder& b, FakeCalendar& s) {
             b.add("那边的");
             b.sync(s);
         },
         {0, 1, 0, 0, 0, 0},
         {"会议", "那边的"}},
        {"changed here",
         [](Folder& a, Folder&, FakeCalendar&) { a.rename("会议", "例会"); },
         {1, 0, 0, 0, 0, 0},
         {"例会"}},
        {"changed there",
         [](Folder&, Folder& b, FakeCalendar& s) {
             b.rename("会议", "例会");
             b.sync(s);
         },
         {0, 1, 0, 0, 0, 0},
         {"例会"}},
        {"deleted here",
         [](Folder& a, Folder&, FakeCalendar&) { a.remove("会议"); },
         {0, 0, 0, 1, 0, 0},
         {}},
        {"deleted there",
         [](Folder&, Folder& b, FakeCalendar& s) {
             b.remove("会议");
             b.sync(s);
         },
         {0, 0, 1, 0, 0, 0},
         {}},
        {"changed alike on both sides",
         [](Folder& a, Folder& b, FakeCalendar& s) {
             a.rename("会议", "例会");
             b.rename("会议", "例会");
             b.sync(s);
         },
         {0, 0, 0, 0, 0, 0},
         {"例会"}},
        {"reminded on both sides, a few seconds apart",
         [](Folder& a, Folder& b, FakeCalendar& s) {
             a.remind("会议", kNow + 3.0 / 86400);
             b.remind("会议", kNow + 7.0 / 86400);
             b.sync(s);
         },
         {0, 0, 0, 0, 0, 0},
         {"会议"}},
        {"conflict: server wins, ours kept as a copy",
         [](Folder& a, Folder& b, FakeCalendar& s) {
             a.rename("会议", "甲");
             b.rename("会议", "乙");
             b.sync(s);
         },
         {0, 1, 0, 0, 1, 0},
         {"乙", "（冲突副本）甲"}},
        {"changed here, deleted there",
         [](Folder& a, Folder& b, FakeCalendar& s) {
             b.remove("会议");
             b.sync(s);
             a.rename("会议", "例会");
         },
         {1, 0, 0, 0, 0, 0},
         {"例会"}},
        {"deleted here, changed there",
         [](Folder& a, Folder& b, FakeCalendar& s) {
             b.rename("会议", "例会");
             b.sync(s);
             a.remove("会议");
         },
         {0, 1, 0, 0, 0, 0},
         {"例会"}},
        {"an event no record can hold",
         [](Folder&, Folder&, FakeCalendar& s) { s.store("/cal/hourly.ics", kHourlyEvent); },
         {0, 0, 0, 0, 0, 1},
         {"会议"}},
    };
    enum class Listing { Tokens, TokensOmittingShortLived, EtagsOnly };
    for (Listing listing :
         {Listing::Tokens, Listing::TokensOmittingShortLived, Listing::EtagsOnly}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (listing == Listing::Tokens ? " (sync tokens)"
                                                : listing == Listing::EtagsOnly
                                                    ? " (ETags only)"
                                                    : " (sync tokens, short-lived left out)"));
            FakeCalendar server;
            server.offersTokens = listing != Listing::EtagsOnly;
            server.omitsShortLived = listing == Listing::TokensOmittingShortLived;
            Folder a(1000), b(500000);
            a.add("会议");
            a.sync(server);
            b.sync(server);
            ASSERT_EQ(b.subjects(), std::vector<std::string>{"会议"});

            c.act(a, b, server);
            EXPECT_EQ(CountsOf(a.sync(server)), c.counts);
            EXPECT_EQ(a.subjects(), c.after);
            std::vector<std::string> onServer = c.after;
            if (std::string(c.name) == "an event no record can hold")
                onServer.push_back("每小时喝水");
            std::sort(onServer.begin(), onServer.end());
            EXPECT_EQ(ServerSubjects(server), onServer);

            // In step: b takes what a did, and further syncs change nothing.
            b.sync(server);
            EXPECT_EQ(b.subjects(), c.after);
            const std::map<std::string, RemoteObject> before = server.objects;
            const SyncReport again = a.sync(server);
            EXPECT_EQ(CountsOf(again), (Counts{0, 0, 0, 0, 0, 0}));  // listed once only
            EXPECT_EQ(CountsOf(b.sync(server)), (Counts{0, 0, 0, 0, 0, 0}));
            EXPECT_EQ(server.objects.size(), before.size());
            EXPECT_EQ(a.subjects(), b.subjects());
        }
    }
}

// Another client makes one of our events into one no record can hold (extra days as an RDATE,
// an exclusion rule, a rule by the hour): it is listed once and then left alone by every later
// sync, whatever either side does meanwhile, and the server's version is never overwritten.
TEST(TwoWaySync, AnEventMadeUnholdableThereIsLeftAloneByEveryLaterSync) {
    struct Case {
        const char* name;
        std::function<std::string(std::string)> edit;
    };
    auto insertBeforeEnd = [](std::string text, const std::string& line) {
        text.insert(text.find("END:VEVENT"), line + "\r\n");
        return text;
    };
    const std::vector<Case> cases = {
        {"RDATE", [&](std::string t) { return insertBeforeEnd(t, "RDATE:20270114T093000"); }},
        {"EXRULE", [&](std::string t) { return insertBeforeEnd(t, "EXRULE:FREQ=MONTHLY"); }},
        {"hourly",
         [](std::string t) {
             const size_t rule = t.find("RRULE:");
             t.replace(rule, t.find("\r\n", rule) - rule, "RRULE:FREQ=HOURLY");
             return t;
         }},
    };
    for (bool tokens : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tokens ? " (sync tokens)" : " (ETags only)"));
            FakeCalendar server;
            server.offersTokens = tokens;
            Folder a(1000);
            a.table.assign({Make("例会", Day(2027, 1, 6), Day(2027, 1, 6), "每周", "三")});
            ASSERT_EQ(a.sync(server).sent, 1);
            ASSERT_EQ(server.objects.size(), 1u);
            const std::string href = server.objects.begin()->first;
            const std::string theirs = c.edit(server.objects.begin()->second.data);
            server.store(href, theirs);

            SyncReport r = a.sync(server);
            EXPECT_TRUE(r.ok) << r.error;
            EXPECT_EQ(CountsOf(r), (Counts{0, 0, 0, 0, 0, 1}));
            for (int i = 0; i < 2; ++i) {
                r = a.sync(server);
                EXPECT_TRUE(r.ok) << r.error;
                EXPECT_EQ(CountsOf(r), (Counts{0, 0, 0, 0, 0, 0}));
            }
            // Changed here too: still nothing of theirs is replaced.
            a.rename("例会", "周会");
            for (int i = 0; i < 2; ++i) {
                r = a.sync(server);
                EXPECT_TRUE(r.ok) << r.error;
                EXPECT_EQ(CountsOf(r), (Counts{0, 0, 0, 0, 0, 0}));
            }
            EXPECT_EQ(a.subjects(), std::vector<std::string>{"周会"});
            ASSERT_EQ(server.objects.size(), 1u);
            EXPECT_EQ(server.objects.at(href).data, theirs);
        }
    }
}

// Another client's "delete this one" (EXDATE), "end the series" (UNTIL) and "change only
// this one" (an override beside the event) arrive once as the paired record's exceptions and
// go back with our next change; a change of theirs and one of ours meeting on the record is
// a conflict like any other: the server's version wins, ours is kept as a copy.
TEST(TwoWaySync, ExceptionsGoBothWaysAndMeetAsConflicts) {
    auto insertBeforeEnd = [](std::string text, const std::string& line) {
        text.insert(text.find("END:VEVENT"), line + "\r\n");
        return text;
    };
    struct Case {
        const char* name;
        std::function<std::string(std::string)> edit;
        std::function<bool(const OccurrenceExceptions&)> arrived;
        const char* sentBack;
    };
    const std::vector<Case> cases = {
        {"EXDATE", [&](std::string t) { return insertBeforeEnd(t, "EXDATE:20270113T093000"); },
         [](const OccurrenceExceptions& ex) {
             return ex.changes.size() == 1 && ex.changes[0].skipped &&
                    ex.changes[0].day == Day(2027, 1, 13);
         },
         "EXDATE:20270113T093000"},
        {"UNTIL",
         [](std::string t) {
             const size_t rule = t.find("RRULE:");
             t.insert(t.find("\r\n", rule), ";UNTIL=20270301T000000");
             return t;
         },
         [](const OccurrenceExceptions& ex) { return ex.lastDay == Day(2027, 2, 28); },
         "UNTIL=20270224T235959"},
        {"override",
         [](std::string t) {
             const size_t uid = t.find("UID:");
             const std::string uidLine = t.substr(uid, t.find("\r\n", uid) - uid);
             t.insert(t.find("END:VCALENDAR"),
                      "BEGIN:VEVENT\r\n" + uidLine +
                          "\r\nDTSTAMP:20270101T000000Z\r\nRECURRENCE-ID:20270113T093000\r\n"
                          "DTSTART:20270114T100000\r\nSUMMARY:例会改期\r\nEND:VEVENT\r\n");
             return t;
         },
         [](const OccurrenceExceptions& ex) {
             return ex.changes.size() == 1 && ex.changes[0].newDay == Day(2027, 1, 14) &&
                    ex.changes[0].subject == "例会改期";
         },
         "RECURRENCE-ID:20270113T093000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCalendar server;
        Folder a(1000);
        a.table.assign({Make("例会", Day(2027, 1, 6), Day(2027, 1, 6), "每周", "三")});
        ASSERT_EQ(a.sync(server).sent, 1);
        const std::string href = server.objects.begin()->first;
        server.store(href, c.edit(server.objects.begin()->second.data));
        EXPECT_EQ(CountsOf(a.sync(server)), (Counts{0, 1, 0, 0, 0, 0}));
        EXPECT_EQ(CountsOf(a.sync(server)), (Counts{0, 0, 0, 0, 0, 0}));
        ASSERT_EQ(a.table.recordCount(), 1u);
        EXPECT_TRUE(c.arrived(a.table.record(0).rules().exceptions));
        a.rename("例会", "周会");
        EXPECT_EQ(CountsOf(a.sync(server)), (Counts{1, 0, 0, 0, 0, 0}));
        EXPECT_NE(server.objects.at(href).data.find(c.sentBack), std::string::npos)
            << server.objects.at(href).data;
    }

    // One occurrence skipped here while the other client moved another one there.
    FakeCalendar server;
    Folder a(1000);
    a.table.assign({Make("例会", Day(2027, 1, 6), Day(2027, 1, 6), "每周", "三")});
    ASSERT_EQ(a.sync(server).sent, 1);
    const std::string href = server.objects.begin()->first;
    server.store(href, cases[2].edit(server.objects.begin()->second.data));
    {
        std::vector<ScheduleRecord> all = a.table.records();
        RecordRules rules;
        rules.exceptions.changes.push_back({Day(2027, 1, 20), true, {}, {}, {}, {}});
        all[0].setRules(rules);
        a.table.assign(std::move(all));
    }
    const SyncReport r = a.sync(server);
    EXPECT_EQ(r.conflicts, 1);
    ASSERT_EQ(a.table.recordCount(), 2u);
    const ScheduleRecord* theirs = nullptr;
    const ScheduleRecord* ours = nullptr;
    for (size_t i = 0; i < 2; ++i)
        (a.table.record(i).text(Field::Subject) == "例会" ? theirs : ours) = &a.table.record(i);
    ASSERT_TRUE(theirs && ours);
    EXPECT_TRUE(cases[2].arrived(theirs->rules().exceptions));
    EXPECT_EQ(ours->text(Field::Subject), ConflictSubject("例会"));
    ASSERT_EQ(ours->rules().exceptions.changes.size(), 1u);
    EXPECT_EQ(ours->rules().exceptions.changes[0].day, Day(2027, 1, 20));
}

// The server refuses one record, new or changed: the round goes on with the others, the
// record stays here and is named once (again when it changes), and goes up once it is taken.
TEST(TwoWaySync, ARefusedRecordIsNamedOnceAndNeverStopsTheRound) {
    FakeCalendar server;
    Folder a(1000);
    std::vector<ScheduleRecord> records;
    for (int i = 0; i < 50; ++i) {
        records.push_back(
            Make("提醒" + std::to_string(i), Day(2027, 1, 1) + i, Day(2027, 1, 1) + i, "", ""));
        records.back().setText(Field::Key, MakeRecordKey(records.back().text(Field::Subject), i));
    }
    records[17].setText(Field::Subject, "坏的");
    a.table.assign(records);
    server.refuseContaining = "SUMMARY:坏的";
    SyncReport r = a.sync(server);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.sent, 49);
    EXPECT_EQ(r.notSent, std::vector<std::string>{"坏的：服务器回答了错误 500"});
    r = a.sync(server);
    EXPECT_EQ(CountsOf(r), (Counts{0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(r.notSent.empty());

    // A change that the server refuses too: named again, the old version stays on the server.
    a.rename("提醒3", "坏的 3");
    r = a.sync(server);
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.notSent.size(), 1u);
    EXPECT_EQ(a.sync(server).notSent.size(), 0u);
    const std::vector<std::string> there = ServerSubjects(server);
    EXPECT_EQ(there.size(), 49u);
    EXPECT_EQ(std::count(there.begin(), there.end(), "提醒3"), 1);

    server.refuseContaining.clear();
    r = a.sync(server);
    EXPECT_EQ(r.sent, 2);
    EXPECT_TRUE(r.notSent.empty());
    EXPECT_EQ(ServerSubjects(server), a.subjects());
    EXPECT_TRUE(a.state.refused.empty());
}

// A delete the server refuses leaves that event there and the round goes on; a record no event
// can hold is named once. Both are said once, and tried again by every round.
TEST(TwoWaySync, ARefusedDeleteOrAnUnwritableRecordIsNamedOnceAndTheRoundGoesOn) {
    FakeCalendar server;
    Folder a(1000);
    for (const char* subject : {"一", "保留", "三"}) a.add(subject);
    ASSERT_EQ(a.sync(server).sent, 3);
    server.refuseDeleteContaining = "SUMMARY:保留";
    a.remove("保留");
    a.remove("三");
    a.add("五");
    // Ends before it begins: no event holds it.
    std::vector<ScheduleRecord> all = a.table.records();
    all.push_back(Make("坏的", Day(2027, 3, 9), Day(2027, 3, 1), "", ""));
    all.back().setText(Field::Key, MakeRecordKey("坏的", 77));
    a.table.assign(std::move(all));

    SyncReport r = a.sync(server);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.deletedThere, 1);
    EXPECT_EQ(r.sent, 1);
    EXPECT_EQ(r.notDeleted, std::vector<std::string>{"保留：服务器回答了错误 403"});
    EXPECT_EQ(r.notWritable, std::vector<std::string>{"坏的：结束日期早于开始日期"});
    EXPECT_EQ(ServerSubjects(server), (std::vector<std::string>{"一", "五", "保留"}));
    r = a.sync(server);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.notDeleted.empty());
    EXPECT_TRUE(r.notWritable.empty());

    server.refuseDeleteContaining.clear();
    r = a.sync(server);
    EXPECT_EQ(r.deletedThere, 1);
    EXPECT_EQ(ServerSubjects(server), (std::vector<std::string>{"一", "五"}));
}

// Every kind and state of record goes through the server and comes back the same, also where
// the server refuses RSCALE rules.
TEST(TwoWaySync, EveryKindAndStateArrivesUnchangedInTheOtherFolder) {
    for (bool refusesRscale : {false, true}) {
        SCOPED_TRACE(refusesRscale ? "server refuses RSCALE" : "server takes RSCALE");
        FakeCalendar server;
        server.refusesRscale = refusesRscale;
        Folder a(1000), b(900000);
        std::vector<ScheduleRecord> records;
        for (const quillet::testing::KindCase& k : quillet::testing::KindsFrom2010(Lunar()))
            records.push_back(k.record);
        records[0].setText(Field::Active, kActivePaused);
        records[1].setText(Field::Active, kActiveStopped);
        a.table.assign(records);
        const SyncReport sent = a.sync(server);
        EXPECT_EQ(sent.sent, static_cast<int>(records.size()));
        EXPECT_EQ(b.sync(server).fetched, static_cast<int>(records.size()));
        ASSERT_EQ(b.table.recordCount(), records.size());
        for (size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE(records[i].text(Field::Subject));
            size_t j = 0;
            while (j < b.table.recordCount() && UidOf(b.table.record(j)) != UidOf(records[i])) ++j;
            ASSERT_LT(j, b.table.recordCount());
            const ScheduleRecord& there = b.table.record(j);
            EXPECT_EQ(there.text(Field::Subject), records[i].text(Field::Subject));
            EXPECT_EQ(there.text(Field::Active), records[i].text(Field::Active));
            EXPECT_EQ(FingerprintOf(there, Lunar(), kNow),
                      FingerprintOf(records[i], Lunar(), kNow));
            EXPECT_EQ(UidOf(there), UidOf(records[i]));
        }
        EXPECT_EQ(CountsOf(a.sync(server)), (Counts{0, 0, 0, 0, 0, 0}));
        int aside = 0;
        for (const auto& [href, o] : server.objects) {
            const bool kept = o.data.find("X-QUILLET-RRULE:") != std::string::npos;
            aside += kept;
            // Other calendars see the rule's days listed (and the 0th weekday its leap years'
            // March 1sts, which its rule cannot say).
            const bool leapDays = o.data.find("BYMONTH=1,2,4,") != std::string::npos;
            EXPECT_EQ(o.data.find("\nRDATE:") != std::string::npos, kept || leapDays);
        }
        EXPECT_EQ(aside, refusesRscale ? 5 : 0);
    }
}

// The days of a lunar rule kept aside are listed ten years ahead, and listed anew by a round
// a year or more later; rounds in between send nothing.
TEST(TwoWaySync, TheListedDaysOfARuleKeptAsideAreRenewed) {
    FakeCalendar server;
    server.refusesRscale = true;
    Folder a(1000);
    for (const quillet::testing::KindCase& k : quillet::testing::KindsFrom2010(Lunar()))
        if (k.name == "lunar monthly 1st") a.table.assign({k.record});
    ASSERT_EQ(a.table.recordCount(), 1u);
    auto firstListed = [&] {
        const std::string& text = server.objects.begin()->second.data;
        EXPECT_NE(text.find("\nX-QUILLET-RRULE"), std::string::npos);
        const size_t at = text.find("\nRDATE:");
        return at == std::string::npos ? std::string() : text.substr(at + 7, 6);
    };
    auto syncAt = [&](DateValue now) {
        RemoteSyncResult remote = SyncWithRemote(a.table.records(), a.state, server, Lunar(), now);
        ApplyResult applied =
            ApplyLocalChanges(a.table, std::move(remote), a.clock, [] { return ""; });
        a.state = *applied.state;
        return applied.report;
    };
    EXPECT_EQ(syncAt(kNow).sent, 1);
    EXPECT_EQ(firstListed(), "202612");
    const int writes = server.writes;
    syncAt(kNow + 200);
    EXPECT_EQ(server.writes, writes);
    syncAt(kNow + 400);
    EXPECT_GT(server.writes, writes);
    EXPECT_EQ(firstListed(), "202712");  // from a month before the round
    const RemoteSyncResult again =
        SyncWithRemote(a.table.records(), a.state, server, Lunar(), kNow + 401);
    EXPECT_EQ(CountsOf(again.report), (Counts{0, 0, 0, 0, 0, 0}));
}

// 法定工作日 travels with its days to the other folder; when a new year's arrangement arrives,
// the next round sends the event again with that year's days.
TEST(TwoWaySync, TheWorkdayRuleTravelsAndANewYearsArrangementIsSentAgain) {
    FakeCalendar server;
    Folder a(1000), b(900000);
    ScheduleRecord r = Make("上班", Day(2027, 1, 4), Day(2027, 1, 4), "每周", "15");
    RecordRules rules;
    rules.officialWorkdays = true;
    rules.holidays = HolidayRule::Skip;
    r.setRules(rules);
    a.table.assign({r});
    EXPECT_EQ(a.sync(server).sent, 1);
    ASSERT_EQ(server.objects.size(), 1u);
    auto text = [&] { return server.objects.begin()->second.data; };
    EXPECT_NE(text().find("X-QUILLET-WORKDAY:CN"), std::string::npos);
    EXPECT_NE(text().find("EXDATE:20270208T093000"), std::string::npos);
    EXPECT_EQ(text().find("EXDATE:20280126"), std::string::npos);
    EXPECT_EQ(b.sync(server).fetched, 1);
    ASSERT_EQ(b.table.recordCount(), 1u);
    EXPECT_EQ(b.table.record(0).rules(), rules);
    EXPECT_EQ(CountsOf(a.sync(server)), (Counts{0, 0, 0, 0, 0, 0}));

    HolidayCalendar withNextYear = HolidayCalendar::Shipped();
    withNextYear.put(HolidayYear{2028, {{static_cast<int32_t>(Day(2028, 1, 26)), true, "春节"}}});
    PutHolidaysInForce(withNextYear);
    EXPECT_EQ(a.sync(server).sent, 1);
    EXPECT_NE(text().find("EXDATE:20280126T093000"), std::string::npos);
    PutHolidaysInForce(HolidayCalendar::Shipped());
}

// A sync cut short after any number of writes, with or without its state kept, is completed
// by the next one: no record is lost or doubled on either side.
TEST(TwoWaySync, ASyncCutShortAtAnyWriteIsCompletedByTheNext) {
    for (int cut = 0; cut < 12; ++cut) {
        for (bool loseState : {false, true}) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " writes" +
                         (loseState ? ", state lost" : ""));
            FakeCalendar server;
            Folder a(1000), b(500000);
            for (const char* s : {"一", "二", "三", "四"}) a.add(s);
            a.sync(server);
            b.sync(server);
            // Work for both directions and a conflict.
            a.add("五");
            a.add("六");
            a.rename("一", "一甲");
            a.remove("二");
            b.rename("一", "一乙");
            b.rename("三", "三乙");
            b.remove("四");
            b.add("七");
            b.sync(server);

            const std::vector<std::string> before = a.subjects();
            server.writesBeforeFault = server.writes + cut;
            const SyncState kept = a.state;
            bool failed = false;
            try {
                a.sync(server);
            } catch (const RemoteError&) {
                failed = true;
            }
            if (failed) {
                EXPECT_EQ(a.subjects(), before);  // the table is as it was
            }
            server.writesBeforeFault = -1;
            if (loseState)
                a.state = SyncState();
            else if (failed)
                a.state = kept;
            a.sync(server);
            a.sync(server);
            b.sync(server);
            std::vector<std::string> want = {"一乙", "三乙", "五", "六", "七", "（冲突副本）一甲"};
            std::sort(want.begin(), want.end());
            EXPECT_EQ(a.subjects(), b.subjects());
            EXPECT_EQ(ServerSubjects(server), a.subjects());
            const std::vector<std::string> got = a.subjects();
            EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << "doubled";
            if (!loseState) {
                EXPECT_EQ(got, want);
            } else {
                // Without a state, deletes cannot be told from records new on the other side:
                // they may come back, and different versions are both kept. Nothing is lost.
                EXPECT_TRUE(std::includes(got.begin(), got.end(), want.begin(), want.end()));
            }
        }
    }
}

// The table stored but the state not (killed in between): the next sync finds everything in
// step and makes no second copy of anything.
TEST(TwoWaySync, StateNotKeptAfterTheTableWasStored) {
    FakeCalendar server;
    Folder a(1000), b(500000);
    a.add("一");
    a.sync(server);
    b.sync(server);
    a.rename("一", "甲");
    b.rename("一", "乙");
    b.add("二");
    b.sync(server);
    const SyncState old = a.state;
    EXPECT_EQ(a.sync(server).conflicts, 1);
    a.state = old;
    EXPECT_EQ(CountsOf(a.sync(server)), (Counts{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a.subjects(), (std::vector<std::string>{"乙", "二", "（冲突副本）甲"}));
    EXPECT_EQ(server.objects.size(), 3u);
}

// A record the user changes while the network part runs keeps the user's change; the next
// sync sends it on (here as a conflict with the server's newer version).
TEST(TwoWaySync, ARecordEditedDuringTheSyncIsNotOverwritten) {
    FakeCalendar server;
    Folder a(1000), b(500000);
    a.add("一");
    a.sync(server);
    b.sync(server);
    b.rename("一", "乙");
    b.sync(server);

    RemoteSyncResult remote = SyncWithRemote(a.table.records(), a.state, server, Lunar(), kNow);
    a.rename("一", "甲");  // meanwhile, in the editor
    ApplyResult applied = ApplyLocalChanges(a.table, std::move(remote), a.clock, [] { return ""; });
    ASSERT_TRUE(applied.report.ok);
    a.state = *applied.state;
    EXPECT_EQ(applied.report.fetched, 0);
    EXPECT_EQ(a.subjects(), std::vector<std::string>{"甲"});
    EXPECT_EQ(a.sync(server).conflicts, 1);
    EXPECT_EQ(a.subjects(), (std::vector<std::string>{"乙", "（冲突副本）甲"}));
}

// While a record is being edited in the table, nothing in it is changed; the next sync does it.
TEST(TwoWaySync, NothingIsChangedUnderAnEditInProgress) {
    FakeCalendar server;
    Folder a(1000), b(500000);
    a.add("一");
    a.sync(server);
    b.sync(server);
    b.rename("一", "乙");
    b.add("二");
    b.sync(server);
    a.table.first();
    a.table.edit();
    a.table.setText(Field::Content, "正在写");
    EXPECT_EQ(a.sync(server).fetched, 0);
    EXPECT_EQ(a.table.state(), ScheduleTable::State::Edit);
    EXPECT_EQ(a.table.text(Field::Content), "正在写");
    a.table.cancel();
    EXPECT_EQ(a.sync(server).fetched, 2);
    EXPECT_EQ(a.subjects(), (std::vector<std::string>{"乙", "二"}));
}

// A store that fails, or throws something nobody expected: the table is put back, no state
// is kept, and the next sync does it all.
TEST(TwoWaySync, AFailedStorePutsTheTableBackAndKeepsNoState) {
    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throws" : "fails");
        FakeCalendar server;
        Folder a(1000), b(500000);
        b.add("一");
        b.sync(server);
        a.add("本地");
        const std::vector<ScheduleRecord> before = a.table.records();
        RemoteSyncResult remote = SyncWithRemote(a.table.records(), a.state, server, Lunar(), kNow);
        const ApplyResult applied =
            ApplyLocalChanges(a.table, std::move(remote), a.clock, [&]() -> std::string {
                if (throws) throw std::length_error("basic_string::_M_create");
                return "磁盘空间不足";
            });
        EXPECT_FALSE(applied.report.ok);
        EXPECT_FALSE(applied.state);
        EXPECT_NE(applied.report.error.find(throws ? "basic_string" : "磁盘空间不足"),
                  std::string::npos)
            << applied.report.error;
        EXPECT_EQ(a.table.records(), before);
        EXPECT_TRUE(a.sync(server).ok);
        EXPECT_EQ(a.subjects(), (std::vector<std::string>{"一", "本地"}));
        EXPECT_EQ(server.objects.size(), 2u);
    }
}

TEST(TwoWaySync, ConflictCopySubjectIsMarkedAndFitsTheField) {
    const std::string full(80, 'x');
    const std::string marked = ConflictSubject(full);
    EXPECT_EQ(marked.rfind("（冲突副本）", 0), 0u);
    EXPECT_LE(EncodeGb18030(marked).size(), 80u);
    EXPECT_EQ(ConflictSubject("会议"), "（冲突副本）会议");
}

}  // namespace
}  // namespace quillet::sync
