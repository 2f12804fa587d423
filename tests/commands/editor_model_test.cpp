// The editor's rules without widgets: calendar boxes and choices, dates, time, priority tags,
// the checks of Add and Modify, and the field values of every recurrence kind.
#include "commands/editor_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/helpers.h"

namespace quillet::editor {
namespace {

DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

class EditorModelTest : public ::testing::Test {
  protected:
    EditorModel model{LunarYearList::BuiltIn(), D(2012, 4, 5) + 0.5};
    EditorForm& f = model.form();
};

TEST_F(EditorModelTest, CalendarBoxesDecideTheChoices) {
    // At start: a one-off record, "每年" selected but greyed.
    EXPECT_FALSE(f.solar);
    EXPECT_TRUE(f.selected(Choice::Yearly));
    EXPECT_EQ(f.choiceEnabled, (std::array<bool, 5>{false, false, false, false, false}));

    model.setLunar(true);
    EXPECT_TRUE(f.lunar);
    EXPECT_FALSE(f.solar);
    EXPECT_TRUE(f.selected(Choice::Yearly));
    EXPECT_EQ(f.choiceEnabled, (std::array<bool, 5>{true, true, false, false, false}));
    EXPECT_FALSE(f.weekdayEnabled);
    EXPECT_TRUE(f.lunarDisplayVisible);
    EXPECT_EQ(f.lunarDisplay, "03月十五");  // 2012-04-05

    model.setSolar(true);
    EXPECT_FALSE(f.lunar);
    EXPECT_FALSE(f.lunarDisplayVisible);
    EXPECT_EQ(f.choiceEnabled, (std::array<bool, 5>{true, true, true, true, true}));
    EXPECT_TRUE(f.weekdayEnabled);

    model.selectChoice(Choice::Weekly);
    EXPECT_FALSE(f.startDisplayEnabled());
    EXPECT_FALSE(f.endDisplayEnabled());
    model.selectChoice(Choice::Days);
    EXPECT_TRUE(f.startDisplayEnabled());
    EXPECT_FALSE(f.endDisplayEnabled());
    EXPECT_TRUE(f.cycleDaysVisible());

    model.setSolar(false);
    EXPECT_TRUE(f.selected(Choice::Yearly));
    EXPECT_FALSE(f.cycleDaysVisible());
    EXPECT_EQ(f.choiceEnabled, (std::array<bool, 5>{false, false, false, false, false}));
    EXPECT_FALSE(f.weekdayEnabled);
}

TEST_F(EditorModelTest, WeekdayListSelectsWeeklyAndReplacesUnknownTexts) {
    model.setSolar(true);
    model.setWeekdayText("周三");
    EXPECT_TRUE(f.selected(Choice::Weekly));
    EXPECT_EQ(f.weekdayText, "周三");
    for (const char* kept : {"一至六", "六至日", "周"}) {
        model.setWeekdayText(kept);
        EXPECT_EQ(f.weekdayText, kept);
    }
    for (const char* replaced : {"周八", "", "abc", "一至七"}) {
        model.setWeekdayText(replaced);
        EXPECT_EQ(f.weekdayText, "周日") << replaced;
    }
}

TEST_F(EditorModelTest, WeekdayTagOnlyForWeeklyAndOnce) {
    model.setText("开会");
    EXPECT_FALSE(model.insertWeekdayTag());  // "每年" selected
    model.setSolar(true);
    model.selectChoice(Choice::Weekly);
    EXPECT_TRUE(model.insertWeekdayTag());
    EXPECT_EQ(f.text, "开会\r\n【00月第2个】\r\n");
    EXPECT_FALSE(model.insertWeekdayTag());
    EXPECT_EQ(f.text, "开会\r\n【00月第2个】\r\n");
}

TEST_F(EditorModelTest, DatesPullEachOtherAlong) {
    model.setStartDate(D(2012, 4, 10));
    EXPECT_EQ(f.end, D(2012, 4, 10));
    model.setEndDate(D(2012, 4, 8));
    EXPECT_EQ(f.start, D(2012, 4, 8));
    model.clickEndDisplay();
    model.clickEndDisplay();
    EXPECT_EQ(f.end, D(2012, 4, 10));
    model.clickEndLabel();
    EXPECT_EQ(f.end, D(2012, 4, 9));
    model.clickStartDisplay();
    model.clickStartDisplay();  // passes the end: the end follows
    EXPECT_EQ(f.start, D(2012, 4, 10));
    EXPECT_EQ(f.end, D(2012, 4, 10));
    model.clickStartLabel();
    EXPECT_EQ(f.start, D(2012, 4, 9));

    model.setLunar(true);
    model.clickLunarDisplay();
    EXPECT_EQ(f.start, D(2012, 4, 10));
    EXPECT_EQ(f.end, D(2012, 4, 11));
    EXPECT_EQ(f.lunarDisplay, model.lunarMonthDay(D(2012, 4, 11)));
    model.clickLunarBack();
    EXPECT_EQ(f.start, D(2012, 4, 9));
    EXPECT_EQ(f.end, D(2012, 4, 10));

    model.endAfterStart(10);
    EXPECT_EQ(f.end, D(2012, 4, 19));
    model.startBeforeEnd(3);
    EXPECT_EQ(f.start, D(2012, 4, 16));
    model.endToToday(D(2012, 4, 5));  // pulls the start back
    EXPECT_EQ(f.start, D(2012, 4, 5));
    model.startToToday(D(2012, 4, 7));
    EXPECT_EQ(f.end, D(2012, 4, 7));
}

TEST_F(EditorModelTest, LunarJump) {
    model.setStartDate(D(2012, 4, 15));  // read as lunar 2012-04-15
    EXPECT_EQ(model.lunarJump(true), std::nullopt);
    EXPECT_EQ(f.start, D(2012, 5, 5));
    EXPECT_EQ(f.end, D(2012, 5, 5));  // pulled along by the change handling

    model.setEndDate(D(2012, 5, 31));
    EXPECT_EQ(model.lunarJump(false),
              std::optional<std::string>("找不到这个农历的日期!\n2012年05月"));
    EXPECT_EQ(f.end, D(2012, 5, 31));
}

TEST_F(EditorModelTest, SliderAndTimeTextKeepInStep) {
    struct Case {
        int position;
        const char* text;
    };
    for (Case c : {Case{0, "00:00:00"}, Case{700, "11:40:00"}, Case{1439, "23:59:00"}}) {
        model.setSlider(c.position);
        EXPECT_EQ(f.timeText, c.text);
    }
    EXPECT_TRUE(model.setTimeText("08:30:00"));
    EXPECT_EQ(f.slider, 510);
    EXPECT_TRUE(model.setTimeText("8:30:40"));
    EXPECT_EQ(f.slider, 511);
    EXPECT_FALSE(model.setTimeText("25:00:00"));
    EXPECT_EQ(f.slider, 511);
    EXPECT_TRUE(model.setTimeText(""));
    // A time typed into an emptied field passes through texts that are not times yet; they
    // stay, and the slider follows once the text reads as a time.
    for (const char* typing : {"9", "9:", "9:3", "09:30:", "09:30:0"}) {
        EXPECT_TRUE(model.setTimeText(typing)) << typing;
    }
    EXPECT_EQ(f.slider, 570);
    for (const char* wrong : {"x", "9::", "24", "9:60", "123", ":30", "9:30:00:"}) {
        EXPECT_FALSE(model.setTimeText(wrong)) << wrong;
    }
}

TEST_F(EditorModelTest, SubjectWithApostropheIsEmptied) {
    model.setSubject("开会");
    EXPECT_EQ(f.subject, "开会");
    model.setSubject("it's");
    EXPECT_EQ(f.subject, "");
}

TEST_F(EditorModelTest, PriorityButtons) {
    struct Case {
        const char* before;
        std::string_view tag;
        bool changed;
        const char* after;
    };
    const Case cases[] = {
        {"", "【紧急】", true, "【紧急】\r\n"},
        {"开会\r\n【较急】\r\n【普通】\r\n", "【紧急】", true, "开会\r\n【紧急】\r\n"},
        {"【紧急】\r\n开会", "【普通】", true, "开会\r\n【普通】\r\n"},
        {"重要【较急】\r\n", "【紧急】", false, "重要【较急】\r\n"},
        {"【普通】\r\n重要【较急】\r\n", "【紧急】", false, "【普通】\r\n重要【较急】\r\n"},
    };
    for (const Case& c : cases) {
        model.setText(c.before);
        EXPECT_EQ(model.applyPriority(c.tag), c.changed) << c.before;
        EXPECT_EQ(f.text, c.after) << c.before;
    }
}

TEST_F(EditorModelTest, TextsStayWithinTheirFieldsWidthsAndARefusalChangesNothing) {
    std::string chinese40;
    for (int i = 0; i < 40; ++i) chinese40 += "会";
    struct Case {
        const char* name;
        std::string subject;
        bool fits;
    };
    const Case cases[] = {
        {"80 ASCII bytes", std::string(80, 'a'), true},
        {"81 ASCII bytes", std::string(81, 'a'), false},
        {"40 Chinese characters", chinese40, true},
        {"40 Chinese characters and one more byte", chinese40 + "a", false},
        {"a character outside GBK counts four bytes", std::string(77, 'a') + "\xF0\xA0\x80\x80",
         false},
        {"and fits where four bytes are left", std::string(76, 'a') + "\xF0\xA0\x80\x80", true},
    };
    for (const Case& c : cases) {
        EditorModel m(LunarYearList::BuiltIn(), D(2012, 4, 5));
        ASSERT_TRUE(m.setSubject("旧"));
        EXPECT_EQ(m.setSubject(c.subject), c.fits) << c.name;
        EXPECT_EQ(m.form().subject, c.fits ? c.subject : "旧") << c.name;
        EXPECT_EQ(m.form().widthRefused == Field::Subject, !c.fits) << c.name;
        if (c.fits) {
            EXPECT_EQ(m.subjectRoom(), 80 - static_cast<int>(GbByteLength(c.subject)));
        }
    }

    // The text counts as stored: every line with its CR LF. 333 lines of "a" take 999 bytes.
    std::string lines;
    for (int i = 0; i < 333; ++i) lines += "a\n";
    ASSERT_TRUE(model.setText(lines));
    EXPECT_EQ(model.textRoom(), 1);
    EXPECT_FALSE(model.setText(lines + "b"));  // one more line: 1002 bytes
    EXPECT_EQ(f.widthRefused, Field::Content);
    EXPECT_EQ(GbByteLength(f.text), 999u);
    // A priority tag without room is refused as well, and says so.
    EXPECT_FALSE(model.applyPriority("【紧急】"));
    EXPECT_EQ(GbByteLength(f.text), 999u);
    EXPECT_EQ(f.widthRefused, Field::Content);
    // The next edit that fits is taken and clears the refusal.
    ASSERT_TRUE(model.setText("短"));
    EXPECT_FALSE(f.widthRefused);
    EXPECT_TRUE(model.applyPriority("【紧急】"));
}

struct CheckCase {
    const char* name;
    std::function<void(EditorModel&)> setup;
    const char* addMessage;  // nullptr: passes
};

TEST_F(EditorModelTest, ChecksInOrderWithTheirMessages) {
    auto dates = [](EditorModel& m, DateValue s, DateValue e) {
        m.setStartDate(s);
        m.setEndDate(e);
    };
    const CheckCase cases[] = {
        {"solar yearly across years",
         [&](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Yearly);
             dates(m, D(2011, 12, 30), D(2012, 1, 2));
         },
         "不在同一年!不能添加!"},
        {"greyed yearly counts", [&](EditorModel& m) { dates(m, D(2011, 12, 30), D(2012, 1, 2)); },
         "不在同一年!不能添加!"},
        {"after loading a one-off nothing is selected",
         [&](EditorModel& m) {
             LoadedRecord r;
             r.active = "√";
             r.subject = "会议";
             r.timeText = "12:00:00";
             m.load(r, D(2012, 4, 5));
             dates(m, D(2011, 12, 30), D(2012, 1, 2));
         },
         nullptr},
        {"monthly compares month numbers only",
         [&](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Monthly);
             dates(m, D(2011, 1, 5), D(2012, 1, 20));
         },
         nullptr},
        {"monthly across months",
         [&](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Monthly);
             dates(m, D(2011, 1, 5), D(2011, 2, 1));
         },
         "不在同一月!不能添加!"},
        {"quarterly across quarters",
         [&](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Quarterly);
             dates(m, D(2011, 3, 30), D(2011, 4, 2));
         },
         "不在同一季!不能添加!"},
        {"quarterly across years",
         [&](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Quarterly);
             dates(m, D(2011, 12, 30), D(2012, 1, 2));
         },
         "不在同一年!不能添加!"},
        {"lunar before the table",
         [&](EditorModel& m) {
             m.setLunar(true);
             dates(m, D(2010, 3, 13), D(2010, 3, 13));
         },
         "找不到这天的农历!"},
        {"lunar outside the table",
         [&](EditorModel& m) {
             m.setLunar(true);
             dates(m, D(2031, 2, 1), D(2031, 2, 1));
         },
         "找不到这天的农历!"},
        // A 三十 comes every year as its choice says.
        {"lunar thirtieth",
         [&](EditorModel& m) {
             m.setLunar(true);
             dates(m, D(2010, 3, 15), D(2010, 3, 15));
         },
         nullptr},
        {"lunar ordinary day",
         [&](EditorModel& m) {
             m.setLunar(true);
             dates(m, D(2010, 3, 14), D(2010, 3, 14));
         },
         nullptr},
        {"empty time", [&](EditorModel& m) { m.setTimeText(""); },
         "时间不正确(例如 12:00:00)!不能添加!"},
        {"empty subject", [&](EditorModel& m) { m.setSubject(""); }, "主题不能为空!不能添加!"},
        {"blank subject, before every other check",
         [&](EditorModel& m) {
             m.setSubject(" \t　 ");
             m.setTimeText("");
         },
         "主题不能为空!不能添加!"},
        {"a subject with blanks around it", [&](EditorModel& m) { m.setSubject("　开会 "); },
         nullptr},
    };
    for (const CheckCase& c : cases) {
        EditorModel m(LunarYearList::BuiltIn(), D(2012, 4, 5));
        m.setSubject("会议");
        c.setup(m);
        const auto add = m.prepareAndCheck(EditorCommand::Add, false);
        const auto modify = m.prepareAndCheck(EditorCommand::Modify, false);
        if (c.addMessage == nullptr) {
            EXPECT_EQ(add, std::nullopt) << c.name;
            EXPECT_EQ(modify, std::nullopt) << c.name;
            continue;
        }
        ASSERT_TRUE(add && modify) << c.name;
        EXPECT_EQ(*add, c.addMessage) << c.name;
        std::string expected = c.addMessage;
        ReplaceTextCI(expected, "不能添加!", "不能修改!");
        EXPECT_EQ(*modify, expected) << c.name;
    }
}

// A lunar record's choices: shown with the lunar display, the leap choice following the end
// date until the user picks one, written only where they are not the defaults, and loaded back.
TEST_F(EditorModelTest, LunarChoicesFollowTheEndDateUntilChosen) {
    const RecordLunarChoice both{LeapMonthChoice::Both};
    const RecordLunarChoice skip{LeapMonthChoice::OrdinaryOnly, MissingDayChoice::SkipYear};
    struct Case {
        const char* name;
        DateValue day;
        Choice choice;
        std::optional<LeapMonthChoice> leap;  // picked by the user
        std::optional<MissingDayChoice> missing;
        LeapMonthChoice shown;
        std::optional<RecordLunarChoice> written;
    } cases[] = {
        {"ordinary month",
         D(2020, 5, 1),
         Choice::Yearly,
         {},
         {},
         LeapMonthChoice::OrdinaryOnly,
         {}},
        {"a leap month's day",
         D(2020, 6, 1),
         Choice::Yearly,
         {},
         {},
         LeapMonthChoice::LeapElseOrdinary,
         {}},
        {"both months picked",
         D(2020, 5, 1),
         Choice::Yearly,
         LeapMonthChoice::Both,
         {},
         LeapMonthChoice::Both,
         both},
        {"the ordinary month picked on a leap month's day",
         D(2020, 6, 1),
         Choice::Yearly,
         LeapMonthChoice::OrdinaryOnly,
         {},
         LeapMonthChoice::OrdinaryOnly,
         RecordLunarChoice{LeapMonthChoice::OrdinaryOnly}},
        {"三十 skipped in short years",
         D(2010, 3, 15),
         Choice::Yearly,
         {},
         MissingDayChoice::SkipYear,
         LeapMonthChoice::OrdinaryOnly,
         skip},
        // Monthly records fall in every month: no leap choice is written.
        {"monthly, on a leap month's day",
         D(2020, 6, 1),
         Choice::Monthly,
         LeapMonthChoice::Both,
         {},
         LeapMonthChoice::Both,
         {}},
    };
    for (const Case& c : cases) {
        EditorModel m(LunarYearList::BuiltIn(), D(2012, 4, 5));
        m.setSubject("生日");
        m.setLunar(true);
        m.selectChoice(c.choice);
        m.setEndDate(c.day);
        m.setStartDate(c.day);
        if (c.leap) m.setLunarLeap(*c.leap);
        if (c.missing) m.setLunarMissing(*c.missing);
        EXPECT_TRUE(m.form().lunarChoicesVisible()) << c.name;
        EXPECT_EQ(m.form().leapChoiceEnabled(), c.choice == Choice::Yearly) << c.name;
        EXPECT_EQ(m.form().lunarLeap, c.shown) << c.name;
        ASSERT_EQ(m.prepareAndCheck(EditorCommand::Add, false), std::nullopt) << c.name;
        EXPECT_EQ(m.recordValues().lunarChoice, c.written) << c.name;
    }

    // An unpicked leap choice follows the end date; a picked one stays.
    model.setLunar(true);
    model.setEndDate(D(2020, 6, 1));
    EXPECT_EQ(f.lunarLeap, LeapMonthChoice::LeapElseOrdinary);
    model.setEndDate(D(2020, 7, 1));
    EXPECT_EQ(f.lunarLeap, LeapMonthChoice::OrdinaryOnly);
    model.setLunarLeap(LeapMonthChoice::Both);
    model.setEndDate(D(2020, 6, 1));
    EXPECT_EQ(f.lunarLeap, LeapMonthChoice::Both);
    model.setSolar(true);
    EXPECT_FALSE(f.lunarChoicesVisible());
    EXPECT_EQ(model.recordValues().lunarChoice, std::nullopt);

    // A 除夕 the roll has moved to a short month's 廿九 keeps meaning the 30th while its end
    // stays there.
    LoadedRecord r;
    r.active = "√";
    r.subject = "除夕";
    r.startText = r.endText = "2025-01-28";  // 2024年12月廿九, a 29-day month
    r.timeText = "08:00:00";
    r.yearly = "农";
    r.lunarChoice =
        RecordLunarChoice{LeapMonthChoice::OrdinaryOnly, MissingDayChoice::LastDay, true};
    model.load(r, D(2025, 1, 1));
    EXPECT_TRUE(f.lunar);
    EXPECT_TRUE(f.lunarLeapChosen);
    EXPECT_EQ(model.recordValues().lunarChoice, r.lunarChoice);
    model.setEndDate(D(2025, 1, 27));
    model.setStartDate(D(2025, 1, 27));
    EXPECT_EQ(model.recordValues().lunarChoice, std::nullopt);
    model.clear(D(2025, 1, 1));
    EXPECT_FALSE(f.lunarLeapChosen);
    EXPECT_EQ(f.thirtiethOn, std::nullopt);
}

TEST_F(EditorModelTest, WeekdayMoveForTheNthWeekdayTag) {
    model.setSubject("例会");
    model.setSolar(true);
    model.setWeekdayText("周六");
    model.setStartDate(D(2012, 4, 5));  // a Thursday
    model.setEndDate(D(2012, 4, 9));
    EXPECT_EQ(model.prepareAndCheck(EditorCommand::Add, true), std::nullopt);
    EXPECT_EQ(f.start, D(2012, 4, 7));
    EXPECT_EQ(f.end, D(2012, 4, 7));

    model.setWeekdayText("一至五");  // a set: nothing moves
    model.setEndDate(D(2012, 4, 9));
    EXPECT_EQ(model.prepareAndCheck(EditorCommand::Add, true), std::nullopt);
    EXPECT_EQ(f.start, D(2012, 4, 7));
    EXPECT_EQ(f.end, D(2012, 4, 9));
}

struct KindCase {
    const char* name;
    std::function<void(EditorModel&)> setup;
    const char* yearly;
    const char* monthly;
    const char* daily;
    const char* weekly;
    bool endIsStart;
};

TEST_F(EditorModelTest, EveryKindWritesItsFieldsAndLoadsBack) {
    const KindCase cases[] = {
        {"one-off", [](EditorModel&) {}, "", "", "", "", false},
        {"solar yearly", [](EditorModel& m) { m.setSolar(true); }, "√", "", "", "", false},
        {"lunar yearly", [](EditorModel& m) { m.setLunar(true); }, "农", "", "", "", false},
        {"quarterly",
         [](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Quarterly);
         },
         "季", "", "", "", false},
        {"solar monthly",
         [](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Monthly);
         },
         "", "√", "", "", false},
        {"lunar monthly",
         [](EditorModel& m) {
             m.setLunar(true);
             m.selectChoice(Choice::Monthly);
         },
         "", "农", "", "", false},
        {"every day",
         [](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Days);
         },
         "", "", "√", "", true},
        {"every 7 days",
         [](EditorModel& m) {
             m.setSolar(true);
             m.selectChoice(Choice::Days);
             m.setCycleDays(7);
         },
         "", "", "7", "", true},
        {"weekly Saturday",
         [](EditorModel& m) {
             m.setSolar(true);
             m.setWeekdayText("周六");
         },
         "", "", "", "六", true},
        {"Monday to Friday",
         [](EditorModel& m) {
             m.setSolar(true);
             m.setWeekdayText("一至五");
         },
         "", "", "", "15", true},
        {"Monday to Saturday",
         [](EditorModel& m) {
             m.setSolar(true);
             m.setWeekdayText("一至六");
         },
         "", "", "", "16", true},
        {"weekend",
         [](EditorModel& m) {
             m.setSolar(true);
             m.setWeekdayText("六至日");
         },
         "", "", "", "60", true},
    };
    for (const KindCase& c : cases) {
        EditorModel m(LunarYearList::BuiltIn(), D(2012, 4, 5));
        m.setSubject("会议");
        m.setText("第一行\n第二行");
        m.setTimeText("08:15:00");
        m.setStartDate(D(2012, 4, 5));
        m.setEndDate(D(2012, 4, 6));
        c.setup(m);
        ASSERT_EQ(m.prepareAndCheck(EditorCommand::Add, false), std::nullopt) << c.name;
        const RecordValues v = m.recordValues();
        EXPECT_EQ(v.active, "√") << c.name;
        EXPECT_EQ(v.subject, "会议");
        EXPECT_EQ(v.text, "第一行\r\n第二行\r\n");
        EXPECT_EQ(v.time, EncodeTime(8, 15, 0));
        EXPECT_EQ(v.yearly, c.yearly) << c.name;
        EXPECT_EQ(v.monthly, c.monthly) << c.name;
        EXPECT_EQ(v.daily, c.daily) << c.name;
        EXPECT_EQ(v.weekly, c.weekly) << c.name;
        EXPECT_EQ(v.start, D(2012, 4, 5));
        EXPECT_EQ(v.end, c.endIsStart ? D(2012, 4, 5) : D(2012, 4, 6)) << c.name;

        // Loading the record back into a used editor gives the same controls.
        EditorModel back(LunarYearList::BuiltIn(), D(2012, 4, 5));
        back.setLunar(true);
        LoadedRecord r;
        r.active = v.active;
        r.subject = v.subject;
        r.text = v.text;
        r.startText = FormatDateSep(v.start, DateSep());
        r.endText = FormatDateSep(v.end, DateSep());
        r.timeText = FormatTimeText(v.time);
        r.time = v.time;
        r.yearly = v.yearly;
        r.monthly = v.monthly;
        r.daily = v.daily;
        r.weekly = v.weekly;
        r.key = "k";
        back.load(r, D(2012, 4, 5));
        const EditorForm& a = m.form();
        const EditorForm& b = back.form();
        EXPECT_EQ(b.solar, a.solar) << c.name;
        EXPECT_EQ(b.lunar, a.lunar) << c.name;
        if (std::string(c.name) == "one-off") {
            EXPECT_EQ(b.choice, std::nullopt);
        } else {
            EXPECT_EQ(b.choice, a.choice) << c.name;
        }
        EXPECT_EQ(b.choiceEnabled, a.choiceEnabled) << c.name;
        EXPECT_EQ(b.cycleDays, a.cycleDays) << c.name;
        EXPECT_EQ(b.cycleDaysVisible(), a.cycleDaysVisible()) << c.name;
        if (a.selected(Choice::Weekly)) {
            EXPECT_EQ(b.weekdayText, a.weekdayText) << c.name;
        }
        EXPECT_EQ(b.lunarDisplayVisible, a.lunarDisplayVisible) << c.name;
        EXPECT_EQ(b.subject, a.subject);
        EXPECT_EQ(b.text, a.text);
        EXPECT_EQ(b.timeText, "08:15:00");
        EXPECT_EQ(b.slider, 495);
        EXPECT_EQ(b.start, v.start);
        EXPECT_EQ(b.end, v.end);
    }
}

// 法定工作日 is a weekly record on 每周 "15" with its own flag; the holiday rule goes with every
// recurring record and loads back; a one-off record keeps neither.
TEST_F(EditorModelTest, OfficialWorkdaysAndTheHolidayRuleWriteAndLoadBack) {
    model.setSubject("打卡");
    model.setSolar(true);
    model.selectChoice(Choice::Weekly);
    model.setWeekdayText(std::string(kOfficialWorkdays));
    f.holidayRule = HolidayRule::NextWorkday;
    EXPECT_TRUE(f.holidayRuleEnabled());
    ASSERT_EQ(model.prepareAndCheck(EditorCommand::Add, false), std::nullopt);
    RecordValues v = model.recordValues();
    EXPECT_EQ(v.weekly, "15");
    EXPECT_TRUE(v.officialWorkdays);
    EXPECT_EQ(v.holidays, HolidayRule::NextWorkday);

    EditorModel back(LunarYearList::BuiltIn(), D(2012, 4, 5));
    LoadedRecord r;
    r.active = "√";
    r.subject = "打卡";
    r.startText = r.endText = "2012-04-05";
    r.timeText = "08:30:00";
    r.weekly = "15";
    r.officialWorkdays = true;
    r.holidays = HolidayRule::Skip;
    back.load(r, D(2012, 4, 5));
    EXPECT_EQ(back.form().weekdayText, kOfficialWorkdays);
    EXPECT_EQ(back.form().holidayRule, HolidayRule::Skip);
    // Without the flag "15" is Monday to Friday, as always.
    r.officialWorkdays = false;
    back.load(r, D(2012, 4, 5));
    EXPECT_EQ(back.form().weekdayText, "一至五");
    back.clear(D(2012, 4, 5));
    EXPECT_EQ(back.form().holidayRule, HolidayRule::AsUsual);

    // A one-off record: the list is greyed and nothing is kept.
    model.setSolar(false);
    EXPECT_FALSE(f.holidayRuleEnabled());
    v = model.recordValues();
    EXPECT_FALSE(v.officialWorkdays);
    EXPECT_EQ(v.holidays, HolidayRule::AsUsual);
}

TEST_F(EditorModelTest, LoadShowsPausedAndStoppedStates) {
    struct Case {
        const char* active;
        bool ticked;
        const char* caption;
    };
    for (Case c : {Case{"√", true, "激活"}, Case{"||", true, "激活||"}, Case{"▉", true, "激活"},
                   Case{"", false, "激活"}}) {
        LoadedRecord r;
        r.active = c.active;
        model.load(r, D(2012, 4, 5));
        EXPECT_EQ(f.active, c.ticked) << c.active;
        EXPECT_EQ(f.activeCaption, c.caption) << c.active;
    }
}

TEST_F(EditorModelTest, ClearEmptiesTheEditorAtTheCurrentMoment) {
    model.setLunar(true);
    model.setSubject("x");
    model.setText("y");
    model.form().sound = "a.wav";
    model.form().exact = true;
    model.form().active = false;
    model.clear(D(2012, 6, 1) + EncodeTime(9, 30, 0));
    EXPECT_TRUE(f.active);
    EXPECT_EQ(f.subject, "");
    EXPECT_EQ(f.text, "");
    EXPECT_EQ(f.sound, "");
    EXPECT_FALSE(f.exact || f.lunar || f.solar);
    EXPECT_EQ(f.timeText, "09:30:00");
    EXPECT_EQ(f.slider, 570);
    EXPECT_EQ(f.start, D(2012, 6, 1));
    EXPECT_EQ(f.end, D(2012, 6, 1));
}

}  // namespace
}  // namespace quillet::editor
