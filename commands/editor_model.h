// The item editor without widgets: the state of every control of the page "提醒内容" and the
// handlers that the page's clicks and edits run, so the rules can be tested without a display.
// EditorPage mirrors this state into its controls after every handler.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/lunar_year_list.h"
#include "core/date_value.h"
#include "data/schedule_record.h"

namespace quillet::editor {

// The five recurrence choices, in the order of their radio buttons (RadioButton3 .. RadioButton7).
enum class Choice { Yearly = 0, Monthly, Days, Weekly, Quarterly };
inline constexpr int kChoiceCount = 5;

// Priority tags, in the order the priority buttons strip them.
inline constexpr std::array<std::string_view, 3> kPriorityTags = {"【紧急】", "【较急】",
                                                                  "【普通】"};
inline constexpr std::string_view kNthWeekdayTemplate = "【00月第2个】";
inline constexpr std::string_view kWeekdayItems[] = {"周日",   "周一",   "周二",      "周三",
                                                     "周四",   "周五",   "周六",      "一至五",
                                                     "一至六", "六至日", "法定工作日"};
// 法定工作日: stored as 每周 "15" (what older copies remind), with the record's own flag.
inline constexpr std::string_view kOfficialWorkdays = "法定工作日";
// The holiday rules, in the order of their list (HolidayRule's order).
inline constexpr std::string_view kHolidayRuleItems[] = {"节假日照常", "节假日不提醒",
                                                         "顺延到下一个工作日"};
inline constexpr std::string_view kActiveCaption = "激活";
inline constexpr std::string_view kPausedCaption = "激活||";
inline constexpr std::string_view kDefaultTime = "12:00:00";
inline constexpr int kSliderMax = 1439;

// The field values the editor writes into a record (the key 标记 is not among them: it is made
// once when a record is added and never rewritten).
struct RecordValues {
    std::string active;   // 激活
    std::string subject;  // 主题
    std::string text;     // 内容, each line followed by CR LF
    std::string sound;    // 声音地址
    DateValue start = 0;  // 开始日期
    DateValue end = 0;    // 结束日期
    DateValue time = 0;   // 时间
    std::string exact;    // 当时
    std::string yearly;   // 每年
    std::string monthly;  // 每月
    std::string daily;    // 每天
    std::string weekly;   // 每周
    // Kept with the record beside its fields (RecordRules).
    HolidayRule holidays = HolidayRule::AsUsual;
    bool officialWorkdays = false;
    // A lunar record's choices; nothing for the defaults (and for every other record).
    std::optional<RecordLunarChoice> lunarChoice;
};

// What Load reads from a record: the stored texts as the table gives them.
struct LoadedRecord {
    std::string active, subject, text, sound;
    std::string startText, endText, timeText;
    DateValue time = 0;
    std::string exact, yearly, monthly, daily, weekly;
    std::string key;
    HolidayRule holidays = HolidayRule::AsUsual;
    bool officialWorkdays = false;
    std::optional<RecordLunarChoice> lunarChoice;
};

// The captions of a lunar record's choices, in the order of their lists.
inline constexpr std::string_view kLeapChoiceItems[] = {"正月份", "闰月（无闰月的年份在正月份）",
                                                        "两个都提醒"};
inline constexpr std::string_view kMissingDayItems[] = {"提前到廿九", "这一年跳过"};

// The state of the controls.
struct EditorForm {
    bool active = true;
    std::string activeCaption = std::string(kActiveCaption);
    std::string subject;
    std::string text;  // as lines, each followed by CR LF
    std::string sound;
    DateValue start = 0;
    DateValue end = 0;
    std::string timeText = std::string(kDefaultTime);
    int slider = 700;
    bool exact = false;  // "实时"
    bool solar = false;  // "阳历"
    bool lunar = false;  // "农历"
    std::optional<Choice> choice = Choice::Yearly;
    std::array<bool, kChoiceCount> choiceEnabled{};
    bool weekdayEnabled = false;
    std::string weekdayText = "周日";
    // The holiday rule of a recurring record; the list is greyed for a one-off record.
    HolidayRule holidayRule = HolidayRule::AsUsual;
    bool holidayRuleEnabled() const { return solar || lunar; }
    int cycleDays = 1;
    bool startPickerEnabled = true;
    bool endPickerEnabled = true;
    bool lunarDisplayVisible = false;
    std::string lunarDisplay;
    // A lunar record's choices, shown with the lunar display: the leap month (for a yearly
    // record) and a 30th in a 29-day month. Until the user picks a leap choice, or a record
    // with one is loaded, it follows the end date: a leap month's day gives the leap month.
    LeapMonthChoice lunarLeap = LeapMonthChoice::OrdinaryOnly;
    bool lunarLeapChosen = false;
    MissingDayChoice lunarMissing = MissingDayChoice::LastDay;
    // The end date on which the loaded record's 30th stands as a short month's 廿九; the
    // record keeps meaning the 30th while its end stays there.
    std::optional<DateValue> thirtiethOn;
    bool lunarChoicesVisible() const { return lunarDisplayVisible; }
    bool leapChoiceEnabled() const { return selected(Choice::Yearly); }
    // The text field whose last edit was refused because the result would not fit its width;
    // the page says so until the next edit of a text is taken.
    std::optional<Field> widthRefused;

    bool selected(Choice c) const { return choice == c; }
    // The date displays (and their pickers) follow the choice: greyed for every-N-days and
    // weekly solar records, except that every-N-days keeps its start.
    bool startDisplayEnabled() const;
    bool endDisplayEnabled() const;
    bool cycleDaysVisible() const { return selected(Choice::Days); }
};

// The outcome of the preparation and checks shared by Add and Modify.
enum class EditorCommand { Add, Modify };

class EditorModel {
  public:
    EditorModel(const LunarYearList& lunarList, DateValue today);

    const EditorForm& form() const { return form_; }
    EditorForm& form() { return form_; }

    // Calendar boxes and choices (the user's clicks; programmatic changes go through the same).
    void setSolar(bool ticked);
    void setLunar(bool ticked);
    void selectChoice(Choice c);
    void setCycleDays(int days);
    // The lunar choices' lists.
    void setLunarLeap(LeapMonthChoice choice);
    void setLunarMissing(MissingDayChoice choice);
    // The weekday list's text changed.
    void setWeekdayText(const std::string& text);
    // Double-click on the weekday list: appends the n-th-weekday template when "每周" is
    // selected and the text has no such tag. True when the line was added (the page flashes).
    bool insertWeekdayTag();

    // Dates: a change of a picker and its change handling.
    void setStartDate(DateValue date);
    void setEndDate(DateValue date);
    void clickStartDisplay();  // + 1 day
    void clickEndDisplay();
    void clickStartLabel();  // - 1 day
    void clickEndLabel();
    void clickLunarDisplay();  // both one day on
    void clickLunarBack();     // "<": both one day back
    // The date menus.
    void startToToday(DateValue today);
    void endToToday(DateValue today);
    void endAfterStart(int days);   // "结束日期比此 多 n 天"
    void startBeforeEnd(int days);  // "开始日期比此 少 n 天"
    // "跳到农历这个日期" on the start (or end) picker: its year, month and day read as a lunar
    // date. The message to show when no such day exists, or nothing on success.
    std::optional<std::string> lunarJump(bool startPicker);

    // Time.
    void setSlider(int position);
    // The time text changed. False when the text is non-empty and not a time: the page then
    // takes the character just typed back (and calls this again with the shorter text).
    bool setTimeText(const std::string& text);

    // The texts are kept within their fields' widths: an edit whose result would not fit is
    // refused whole (false, nothing changes, widthRefused names the field), never cut.
    // Subject: a text holding an ASCII apostrophe is emptied.
    bool setSubject(const std::string& text);
    bool setText(const std::string& text);  // any line-break form; kept as lines + CR LF
    bool setSound(const std::string& text);
    bool copySubjectToText();  // double-click on the text field
    // A priority button. False when the text holds a tag inside a longer line, or when the
    // tagged text would not fit (nothing changes).
    bool applyPriority(std::string_view tag);
    // Marks a refused edit of a field made in a control before it reached the model.
    void refuseForWidth(Field field) { form_.widthRefused = field; }
    // GB18030 bytes left in the subject's and the text's fields.
    int subjectRoom() const;
    int textRoom() const;

    // Preparation and checks of Add and Modify, in order. tagHasMonthAndCount tells whether the
    // text's n-th-weekday tag reads with both a month and a count (getzy). Returns the message
    // of the first check that fails.
    std::optional<std::string> prepareAndCheck(EditorCommand command, bool tagHasMonthAndCount);
    // The field values to write; only meaningful after prepareAndCheck passed (the time converts).
    RecordValues recordValues() const;

    // Load (xg) steps 3 to 11, without the wait and PlaceCycleDates (the caller runs that between
    // the steps via placeDates): fills the controls from a record.
    void load(const LoadedRecord& record, DateValue now);
    // Sets both pickers (PlaceCycleDates' result) and shows them.
    void placeDates(DateValue start, DateValue end);
    // Clear: an empty record at the current moment.
    void clear(DateValue now);
    // Start-up: both dates to today, the choices enabled or greyed as "阳历" says.
    void prepareForToday(DateValue now);
    // Both dates' change handling, as when the main window is shown.
    void fireDateChanges();

    // Bytes 7-14 of the lunar text of a day ("03月初五"), after 闰 in a leap month.
    std::string lunarMonthDay(DateValue date) const;

  private:
    // 闰月（无闰月的年份在正月份） for a leap month's day, else 正月份.
    LeapMonthChoice DefaultLeapChoice(DateValue end) const;
    void solarHandling();
    void refreshLunarDisplay();
    void startChanged();
    void endChanged();

    const LunarYearList& lunarList_;
    EditorForm form_;
};

// Whether a text (in its stored form) fits the field's width in GB18030 bytes, and what is left.
int RoomInField(Field field, std::string_view stored);
bool FitsField(Field field, std::string_view stored);

// Helpers shared with the page.
std::string SliderTimeText(int position);
// Round(t / 0.0006944444): the slider position of a time of day.
int SliderPositionOfTime(DateValue time);
// The line-break form of the memo's text to the stored form (each line + CR LF) and back.
std::string TextFromLines(std::string_view anyLineBreaks);
std::string AppendLine(std::string_view text, std::string_view line);
// The stored 每周 value of a weekday list text, and back.
std::string WeeklyFieldOfListText(std::string_view listText);
std::string ListTextOfWeeklyField(std::string_view field);

}  // namespace quillet::editor
