// Files shaped like real exports (a phone's vCalendar 1.0, an office suite's Windows zone
// names, a web calendar's all-day and over-midnight events): what each becomes on machines in
// different zones, and that the import says what it changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/clock.h"
#include "exchange/ical_import.h"
#include "tests/exchange/kinds_fixture.h"

namespace quillet::exchange {
namespace {

using quillet::testing::Day;

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(QUILLET_EXCHANGE_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The machine's zone for one test.
class Zone {
  public:
    explicit Zone(const char* name) {
        if (const char* was = std::getenv("TZ")) old_ = was, had_ = true;
        setenv("TZ", name, 1);
        tzset();
    }
    ~Zone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    std::string old_;
    bool had_ = false;
};

ImportPlan Plan(const std::string& text) {
    FakeClock clock;
    clock.set(EncodeDate(2026, 12, 24));
    return PlanImport(text, {}, LunarYearList::BuiltIn(), clock);
}

const ScheduleRecord* Find(const ImportPlan& p, const std::string& subject) {
    for (const ScheduleRecord& r : p.records)
        if (r.text(Field::Subject) == subject) return &r;
    ADD_FAILURE() << "no record " << subject;
    return nullptr;
}

std::string ChangesOf(const ImportPlan& p, const std::string& subject) {
    for (const SkippedEvent& c : p.changed)
        if (c.summary == subject) return c.reason;
    return "";
}

std::string ReasonOf(const ImportPlan& p, const std::string& uid) {
    for (const SkippedEvent& s : p.skipped)
        if (s.uid == uid) return s.reason;
    return "";
}

struct Want {
    std::string subject;
    DateValue start, end;
    int hour, minute;
    std::string daily, weekly, yearly;
    std::string change;  // a part of what the summary says changed ("" = nothing said)
};

void Check(const ImportPlan& p, const Want& w) {
    SCOPED_TRACE(w.subject);
    const ScheduleRecord* r = Find(p, w.subject);
    if (!r) return;
    EXPECT_EQ(r->date(Field::StartDate), w.start);
    EXPECT_EQ(r->date(Field::EndDate), w.end);
    EXPECT_EQ(r->date(Field::Time), EncodeTime(w.hour, w.minute, 0));
    EXPECT_EQ(r->text(Field::Daily), w.daily);
    EXPECT_EQ(r->text(Field::Weekly), w.weekly);
    EXPECT_EQ(r->text(Field::Yearly), w.yearly);
    const std::string said = ChangesOf(p, w.subject);
    if (w.change.empty()) {
        EXPECT_EQ(said, "");
    } else {
        EXPECT_NE(said.find(w.change), std::string::npos) << said;
    }
    if (!said.empty()) {
        EXPECT_NE(DescribeImport(p).find("有改动：" + w.subject), std::string::npos);
    }
}

TEST(RealFiles, APhonesVCalendar1File) {
    const Zone zone("Asia/Shanghai");
    const ImportPlan p = Plan(Fixture("phone_vcalendar1.vcs"));
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.records.size(), 4u);
    Check(p, {"开会", Day(2027, 1, 11), Day(2027, 1, 11), 8, 45, "", "一", "", "提前 15 分钟"});
    EXPECT_EQ(Find(p, "开会")->text(Field::Content), "在三楼\r\n带上笔记本");
    Check(p, {"生日", Day(2027, 3, 20), Day(2027, 3, 20), 8, 0, "", "", "√", ""});
    Check(p, {"Every other day", Day(2027, 1, 5), Day(2027, 1, 5), 7, 0, "2", "", "", ""});
    // Ten times from the 5th: the series ends on the 14th.
    EXPECT_EQ(Find(p, "Ten times")->rules().exceptions.lastDay, Day(2027, 1, 14));
    EXPECT_NE(ReasonOf(p, "phone-5").find("M? 9 #0"), std::string::npos) << ReasonOf(p, "phone-5");

    // Rules of hostile sizes are listed, never read.
    std::string hostile = Fixture("phone_vcalendar1.vcs");
    hostile.replace(hostile.find("RRULE:M? 9 #0"), 13, "RRULE:MD1 99999999999 #99999999999");
    const ImportPlan listed = Plan(hostile);
    ASSERT_TRUE(listed.ok()) << listed.error;
    EXPECT_NE(ReasonOf(listed, "phone-5").find("无法读取"), std::string::npos);

    // A charset it cannot read refuses the file with the reason.
    std::string odd = Fixture("phone_vcalendar1.vcs");
    odd.replace(odd.find("CHARSET=GB2312"), 14, "CHARSET=KOI8-R");
    const ImportPlan refused = Plan(odd);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("KOI8-R"), std::string::npos) << refused.error;
}

TEST(RealFiles, AnOfficeSuitesWindowsZoneNamesOnMachinesInThreeZones) {
    const std::string text = Fixture("office_windows_zone.ics");
    {
        const Zone zone("Asia/Shanghai");
        const ImportPlan p = Plan(text);
        ASSERT_TRUE(p.ok()) << p.error;
        ASSERT_EQ(p.records.size(), 2u) << DescribeImport(p);
        Check(p, {"项目周会", Day(2027, 1, 13), Day(2027, 1, 13), 13, 45, "14", "", "",
                  "地点写进了内容"});
        EXPECT_NE(Find(p, "项目周会")->text(Field::Content).find("地点：第二会议室"),
                  std::string::npos);
        EXPECT_EQ(ChangesOf(p, "项目周会").find("时区"), std::string::npos);
        Check(p, {"年会", Day(2027, 1, 21), Day(2027, 1, 22), 18, 0, "", "", "", "提前 1 天"});
    }
    {
        // Both zones keep their offsets: the times are moved once, and said.
        const Zone zone("UTC");
        const ImportPlan p = Plan(text);
        ASSERT_EQ(p.records.size(), 2u) << DescribeImport(p);
        Check(p, {"项目周会", Day(2027, 1, 13), Day(2027, 1, 13), 5, 45, "14", "", "", "时区"});
        Check(p, {"年会", Day(2027, 1, 21), Day(2027, 1, 22), 10, 0, "", "", "", "时区"});
    }
    {
        // A zone with summer time: the one-off moment is converted, the series is refused.
        const Zone zone("America/New_York");
        const ImportPlan p = Plan(text);
        ASSERT_EQ(p.records.size(), 1u) << DescribeImport(p);
        Check(p, {"年会", Day(2027, 1, 21), Day(2027, 1, 22), 5, 0, "", "", "", "时区"});
        ASSERT_EQ(p.skipped.size(), 1u);
        EXPECT_NE(p.skipped[0].reason.find("夏令时"), std::string::npos) << p.skipped[0].reason;
    }
}

TEST(RealFiles, AWebCalendarsAllDayOverMidnightAndEveryOtherWeekEvents) {
    const Zone zone("Asia/Shanghai");
    const ImportPlan p = Plan(Fixture("web_calendar.ics"));
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.records.size(), 3u) << DescribeImport(p);
    Check(p, {"夜班交接", Day(2027, 1, 15), Day(2027, 1, 15), 23, 50, "", "", "", "第二天"});
    Check(p, {"春节假期", Day(2027, 2, 6), Day(2027, 2, 8), 12, 0, "", "", "", "全天"});
    Check(p, {"双周例会", Day(2027, 1, 5), Day(2027, 1, 5), 10, 0, "14", "", "", ""});
    EXPECT_NE(DescribeImport(p).find("（其中 2 条有改动）"), std::string::npos)
        << DescribeImport(p);
}

// A phone's "delete this one", "change only this one" and "end the series" (COUNT, an UNTIL
// in UTC, a cancelled override), its overrides before and after their series: the same
// records whichever order the file has, and an override without its series listed.
TEST(RealFiles, APhonesExceptionsInAnyOrder) {
    Zone zone("Asia/Shanghai");
    const std::string text = Fixture("phone_exceptions.ics");
    // The same file with its events in the opposite order.
    std::vector<std::string> events;
    std::string head = text.substr(0, text.find("BEGIN:VEVENT"));
    for (size_t at = text.find("BEGIN:VEVENT"); at != std::string::npos;
         at = text.find("BEGIN:VEVENT", at + 1)) {
        const size_t end = text.find("END:VEVENT", at) + std::string("END:VEVENT\r\n").size();
        events.push_back(text.substr(at, end - at));
    }
    std::string reversed = head;
    for (auto it = events.rbegin(); it != events.rend(); ++it) reversed += *it;
    reversed += "END:VCALENDAR\r\n";
    for (const std::string& file : {text, reversed}) {
        const ImportPlan plan = Plan(file);
        ASSERT_TRUE(plan.ok()) << plan.error;
        ASSERT_EQ(plan.records.size(), 2u);
        ASSERT_EQ(plan.skipped.size(), 1u);
        EXPECT_EQ(plan.skipped[0].uid, "lost-series@phone");
        EXPECT_NE(plan.skipped[0].reason.find("没有它所属的日程"), std::string::npos);
        const ScheduleRecord& standup =
            plan.records[plan.records[0].text(Field::Subject) == "Standup" ? 0 : 1];
        const ScheduleRecord& pill = plan.records[&standup == &plan.records[0] ? 1 : 0];
        OccurrenceExceptions weekly;
        weekly.changes.push_back({EncodeDate(2027, 1, 13), true, {}, {}, {}, {}});
        weekly.changes.push_back({EncodeDate(2027, 1, 20),
                                  false,
                                  EncodeDate(2027, 1, 21),
                                  EncodeTime(14, 0, 0),
                                  std::string("Standup moved to Thursday"),
                                  {}});
        weekly.lastDay = EncodeDate(2027, 2, 10);  // the sixth of COUNT=6
        EXPECT_EQ(standup.rules().exceptions, weekly);
        OccurrenceExceptions daily;
        daily.changes.push_back({EncodeDate(2027, 1, 5), true, {}, {}, {}, {}});
        daily.lastDay = EncodeDate(2027, 1, 8);  // UNTIL 08:00 there, the event's time
        EXPECT_EQ(pill.rules().exceptions, daily);
    }
}

}  // namespace
}  // namespace quillet::exchange
