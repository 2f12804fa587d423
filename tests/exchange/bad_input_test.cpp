// Files that are not what they claim: one clear message and no records, or, for a bad event in
// a good file, that event listed with its reason and the rest imported.
#include <gtest/gtest.h>

#include "core/clock.h"
#include "exchange/ical_import.h"
#include "tests/exchange/kinds_fixture.h"

namespace quillet::exchange {
namespace {

std::string Calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//x//EN\r\n" + events +
           "END:VCALENDAR\r\n";
}
std::string Event(const std::string& uid, const std::string& lines,
                  const std::string& summary = "") {
    return "BEGIN:VEVENT\r\nUID:" + uid +
           "\r\nDTSTAMP:20261224T000000Z\r\nSUMMARY:" + (summary.empty() ? "事 " + uid : summary) +
           "\r\n" + lines + "END:VEVENT\r\n";
}

ImportPlan Plan(const std::string& text) {
    FakeClock clock;
    clock.set(EncodeDate(2026, 12, 24));
    return PlanImport(text, {}, LunarYearList::BuiltIn(), clock);
}

TEST(BadInput, WholeFilesThatAreRefused) {
    const std::string good = Calendar(Event("a", "DTSTART:20261225T090000\r\n"));
    struct Case {
        std::string name, text, message;
    } cases[] = {
        {"empty", "", "不是 iCalendar 文件"},
        {"plain text", "hello\r\n", "不是 iCalendar 文件"},
        {"a table file", std::string("SQLite format 3\0", 16) + "xxxx", "零字节"},
        {"not UTF-8", "BEGIN:VCALENDAR\r\nSUMMARY:\xB0\xA1\r\nEND:VCALENDAR\r\n", "UTF-8"},
        {"cut short", good.substr(0, good.size() / 2), "文件不完整"},
        {"no end line", good.substr(0, good.size() - 15), "文件不完整"},
        {"too large", std::string(kMaxImportBytes + 1, 'A'), "文件太大"},
    };
    for (const Case& c : cases) {
        const ImportPlan p = Plan(c.text);
        EXPECT_FALSE(p.ok()) << c.name;
        EXPECT_NE(p.error.find(c.message), std::string::npos) << c.name << ": " << p.error;
        EXPECT_TRUE(p.records.empty()) << c.name;
    }
    EXPECT_TRUE(Plan(good).ok());
    EXPECT_EQ(Plan(good).records.size(), 1u);
}

TEST(BadInput, EventsThatCannotBeRecordsAreListedWithTheirReasons) {
    struct Case {
        std::string lines, reason;
    } cases[] = {
        {"DTSTART:20261225T090000\r\nRRULE:FREQ=HOURLY\r\n", "小时"},
        {"DTSTART:20261225T090000\r\nRRULE:FREQ=DAILY\r\nEXRULE:FREQ=WEEKLY\r\n", "EXRULE"},
        {"DTSTART;TZID=America/New_York:20261225T090000\r\nRRULE:FREQ=WEEKLY\r\n", "夏令时"},
        {"DTSTART;TZID=Mars/Olympus_Mons:20261225T090000\r\n", "无法识别"},
        {"DTSTART:20261225T090000Z\r\nRRULE:FREQ=WEEKLY\r\n", "UTC"},
        {"DTSTART:20261225T090000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n", "星期几"},
        {"DTSTART:20261231T090000\r\nRRULE:FREQ=MONTHLY\r\n", "短月"},
        {"DTSTART:20280229T090000\r\nRRULE:FREQ=YEARLY\r\n", "2 月 29 日"},
        {"DTSTART:20261225T090000\r\nRRULE:FREQ=MONTHLY;BYDAY=-1FR\r\n", "规则"},
        {"DTSTART:20261225T090000\r\nRRULE:RSCALE=HEBREW;FREQ=YEARLY\r\n", "历法"},
        {"DTSTART:20260517T090000\r\nRRULE:RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=4L;BYMONTHDAY=1\r\n",
         "闰月"},
        {"RRULE:FREQ=DAILY\r\n", "DTSTART"},
        {"DTSTART:20261225T090000\r\nRECURRENCE-ID:20261225T090000\r\n", "RECURRENCE-ID"},
        // The 0th weekday's rule with other days beside it than the leap years' March 1sts.
        {"DTSTART:20270201T090000\r\nRRULE:FREQ=MONTHLY;BYMONTH=1,2,4,5,6,7,8,9,10,11,12;"
         "BYMONTHDAY=1\r\nRDATE:20280301T090000\r\n",
         "RDATE"},
        {"DTSTART:20261225T090000\r\nRRULE:FREQ=WEEKLY\r\nRDATE:20270301T090000\r\n", "RDATE"},
    };
    std::string events;
    int n = 0;
    for (const Case& c : cases) events += Event("bad" + std::to_string(n++), c.lines);
    events += Event("fine", "DTSTART:20261225T090000\r\nRRULE:FREQ=WEEKLY\r\n");
    const ImportPlan p = Plan(Calendar(events));
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.records.size(), 1u);
    EXPECT_EQ(p.records[0].text(Field::Weekly), "五");
    ASSERT_EQ(p.skipped.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(p.skipped[i].uid, "bad" + std::to_string(i));
        EXPECT_NE(p.skipped[i].reason.find(cases[i].reason), std::string::npos)
            << cases[i].lines << " -> " << p.skipped[i].reason;
    }
}

// A series with one occurrence changed (the override has the series' UID): the override is
// the series' change of that occurrence, before or after its series, and comes back with it.
TEST(BadInput, AnOverrideGoesWithItsSeriesWhereverItStandsInTheFile) {
    const std::string series =
        Event("weekly-1", "DTSTART:20270106T093000\r\nRRULE:FREQ=WEEKLY\r\n", "例会");
    const std::string moved = Event(
        "weekly-1", "RECURRENCE-ID:20270113T093000\r\nDTSTART:20270114T100000\r\n", "例会改期");
    FakeClock clock;
    clock.set(EncodeDate(2026, 12, 24));
    std::vector<ScheduleRecord> table;
    for (const std::string& text : {Calendar(series + moved), Calendar(moved + series)}) {
        for (bool again : {false, true}) {
            SCOPED_TRACE(std::string(text.find("例会改期") < text.find("SUMMARY:例会\r")
                                         ? "override first"
                                         : "series first") +
                         (again ? ", imported again" : ""));
            const ImportPlan p = PlanImport(text, again ? table : std::vector<ScheduleRecord>{},
                                            LunarYearList::BuiltIn(), clock);
            ASSERT_TRUE(p.ok()) << p.error;
            EXPECT_EQ(p.records.size(), again ? 0u : 1u);
            EXPECT_EQ(p.alreadyThere, again ? 1 : 0);
            EXPECT_TRUE(p.skipped.empty());
            if (again) continue;
            const auto& changes = p.records[0].rules().exceptions.changes;
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0].day, EncodeDate(2027, 1, 13));
            EXPECT_EQ(changes[0].newDay, EncodeDate(2027, 1, 14));
            EXPECT_EQ(changes[0].newTime, EncodeTime(10, 0, 0));
            EXPECT_EQ(changes[0].subject, "例会改期");
            table = p.records;
        }
    }
}

// Thousands of parameters on a line (more than the parser holds): never read as its value.
TEST(BadInput, ParametersNeverBecomeTheSubject) {
    std::string many, quoted;
    for (int i = 0; i < 3000; ++i) many += ";X-P" + std::to_string(i) + "=v" + std::to_string(i);
    for (int i = 0; i < 200; ++i) quoted += ";ALTREP=\"cid:a;b:" + std::to_string(i) + "\"";
    struct Case {
        std::string summaryLine, subject;
    } cases[] = {
        {"SUMMARY" + many + ":真的主题", "真的主题"},
        {"SUMMARY;LANGUAGE=zh" + many + ";LANGUAGE=en:真的主题", "真的主题"},
        {"SUMMARY" + quoted + ":引号里的冒号", "引号里的冒号"},
        // Folded in the middle of the parameters.
        {"SUMMARY" + many.substr(0, 30000) + "\r\n " + many.substr(30000) + ":折行", "折行"},
    };
    for (const Case& c : cases) {
        const ImportPlan p =
            Plan(Calendar("BEGIN:VEVENT\r\nUID:p1\r\nDTSTAMP:20261224T000000Z\r\n" + c.summaryLine +
                          "\r\nDTSTART:20261225T090000\r\n" + "END:VEVENT\r\n"));
        ASSERT_TRUE(p.ok()) << p.error;
        ASSERT_EQ(p.records.size(), 1u) << c.subject;
        EXPECT_EQ(p.records[0].text(Field::Subject), c.subject);
        EXPECT_EQ(p.records[0].date(Field::Time), EncodeTime(9, 0, 0));
    }
}

TEST(BadInput, HostileTextsAreTamedAndAddressesAreNeverPaths) {
    const std::string longLine(200000, 'x');
    const std::string text =
        Calendar(Event("h1",
                       "DTSTART:20261225T090000\r\n"
                       "DESCRIPTION:行一\\n\x1b]0;title\x07行二\\n" +
                           longLine +
                           "\r\n"
                           "X-QUILLET-SOUND:javascript:alert(1)\r\n",
                       "\x1b[2J清屏\\n第二行\x07") +
                 Event("h2",
                       "DTSTART:20261225T090000\r\nX-QUILLET-SOUND:file:///etc/passwd\r\n"
                       "URL:javascript:alert(1)\r\nATTACH:file:///etc/shadow\r\n") +
                 Event("h3", "DTSTART:20261225T090000\r\nX-QUILLET-SOUND:/home/u/铃声.wav\r\n"));
    const ImportPlan p = Plan(text);
    ASSERT_TRUE(p.ok()) << p.error;
    ASSERT_EQ(p.records.size(), 3u);
    const ScheduleRecord& r = p.records[0];
    const std::string& subject = r.text(Field::Subject);
    EXPECT_EQ(subject.find('\x1b'), std::string::npos);
    EXPECT_EQ(subject.find('\n'), std::string::npos);
    EXPECT_NE(subject.find("清屏"), std::string::npos);
    const std::string& content = r.text(Field::Content);
    EXPECT_EQ(content.find('\x1b'), std::string::npos);
    EXPECT_EQ(content.find('\x07'), std::string::npos);
    EXPECT_EQ(content.rfind("行一\r\n", 0), 0u);
    EXPECT_LE(content.size(), 1500u);  // cut to the field's width
    EXPECT_EQ(r.text(Field::SoundPath), "");
    EXPECT_EQ(p.records[1].text(Field::SoundPath), "");
    EXPECT_EQ(p.records[2].text(Field::SoundPath), "/home/u/铃声.wav");
}

}  // namespace
}  // namespace quillet::exchange
