#include "commands/editor_model.h"

#include <cmath>

#include "calendar/lunar.h"
#include "core/helpers.h"

namespace quillet::editor {

namespace {

constexpr std::string_view kSingleWeekdays = "周日,周一,周二,周三,周四,周五,周六";
// The first lunar day the built-in list can give a whole year for: lunar records starting
// earlier are refused.
constexpr int kLunarFirstYear = 2010, kLunarFirstMonth = 3, kLunarFirstDay = 14;

// Empty once blanks are trimmed, the ideographic space "　" counting as a blank.
bool IsBlankText(std::string_view text) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) <= ' ') {
            ++i;
        } else if (text.substr(i, kIdeographicSpace.size()) == kIdeographicSpace) {
            i += kIdeographicSpace.size();
        } else {
            return false;
        }
    }
    return true;
}

bool IsWeekdaySet(std::string_view text) {
    return text == "一至五" || text == "一至六" || text == "六至日" || text == kOfficialWorkdays;
}

std::string AddMessageEnd(EditorCommand command) {
    return command == EditorCommand::Add ? "不能添加!" : "不能修改!";
}

}  // namespace

bool EditorForm::startDisplayEnabled() const {
    if (selected(Choice::Days)) return true;
    return !(selected(Choice::Weekly) && solar);
}

bool EditorForm::endDisplayEnabled() const {
    return !((selected(Choice::Days) || selected(Choice::Weekly)) && solar);
}

EditorModel::EditorModel(const LunarYearList& lunarList, DateValue today) : lunarList_(lunarList) {
    form_.start = DateOf(today);
    form_.end = DateOf(today);
    // Neither calendar box is ticked at start: a one-off record, the choices greyed.
    solarHandling();
    form_.choice = Choice::Yearly;
}

std::string EditorModel::lunarMonthDay(DateValue date) const {
    // "06月初八", after 闰 in a leap month.
    return LeapMark(lunarList_, date) + GbSlice(GregorianToLunar(lunarList_, date), 6, 8);
}

void EditorModel::refreshLunarDisplay() {
    form_.lunarDisplay = lunarMonthDay(form_.end);
    if (!form_.lunarLeapChosen) form_.lunarLeap = DefaultLeapChoice(form_.end);
}

LeapMonthChoice EditorModel::DefaultLeapChoice(DateValue end) const {
    const auto l = lunarList_.Lookup(end);
    return l && l->leap ? LeapMonthChoice::LeapElseOrdinary : LeapMonthChoice::OrdinaryOnly;
}

void EditorModel::setLunarLeap(LeapMonthChoice choice) {
    form_.lunarLeap = choice;
    form_.lunarLeapChosen = true;
}

void EditorModel::setLunarMissing(MissingDayChoice choice) {
    form_.lunarMissing = choice;
}

void EditorModel::solarHandling() {
    form_.lunarDisplayVisible = false;
    if (form_.solar) {
        form_.lunar = false;
        form_.weekdayEnabled = true;
        form_.choiceEnabled.fill(true);
        return;
    }
    form_.choice = Choice::Yearly;
    form_.startPickerEnabled = true;
    form_.endPickerEnabled = true;
    if (form_.lunar) {
        form_.weekdayEnabled = false;
        form_.choiceEnabled.fill(false);
        form_.choiceEnabled[static_cast<int>(Choice::Yearly)] = true;
        form_.choiceEnabled[static_cast<int>(Choice::Monthly)] = true;
        refreshLunarDisplay();
        form_.lunarDisplayVisible = true;
    } else {
        form_.weekdayEnabled = false;
        form_.choiceEnabled.fill(false);
    }
}

void EditorModel::setSolar(bool ticked) {
    if (form_.solar == ticked) return;
    form_.solar = ticked;
    solarHandling();
}

void EditorModel::setLunar(bool ticked) {
    if (form_.lunar == ticked) return;
    form_.lunar = ticked;
    if (ticked) form_.solar = false;
    solarHandling();
}

void EditorModel::selectChoice(Choice c) {
    form_.choice = c;
}

void EditorModel::setCycleDays(int days) {
    form_.cycleDays = days < 1 ? 1 : (days > 99 ? 99 : days);
}

void EditorModel::setWeekdayText(const std::string& text) {
    if (form_.solar) form_.choice = Choice::Weekly;
    const bool known = (!text.empty() && kSingleWeekdays.find(text) != std::string_view::npos) ||
                       IsWeekdaySet(text);
    form_.weekdayText = known ? text : "周日";
}

bool EditorModel::insertWeekdayTag() {
    if (!form_.selected(Choice::Weekly)) return false;
    if (ContainsText(form_.text, "月第")) return false;
    return setText(AppendLine(form_.text, kNthWeekdayTemplate));
}

void EditorModel::startChanged() {
    if (form_.end < form_.start) {
        form_.end = form_.start;
        endChanged();
    }
}

void EditorModel::endChanged() {
    if (form_.end < form_.start) {
        form_.start = form_.end;
        startChanged();
    }
    if (form_.lunar) refreshLunarDisplay();
}

void EditorModel::setStartDate(DateValue date) {
    form_.start = DateOf(date);
    startChanged();
}

void EditorModel::setEndDate(DateValue date) {
    form_.end = DateOf(date);
    endChanged();
}

void EditorModel::clickStartDisplay() {
    setStartDate(form_.start + 1);
    if (form_.lunar) refreshLunarDisplay();
}

void EditorModel::clickEndDisplay() {
    setEndDate(form_.end + 1);
    if (form_.lunar) refreshLunarDisplay();
}

void EditorModel::clickStartLabel() {
    setStartDate(form_.start - 1);
}

void EditorModel::clickEndLabel() {
    setEndDate(form_.end - 1);
}

void EditorModel::clickLunarDisplay() {
    clickEndDisplay();
    clickStartDisplay();
}

void EditorModel::clickLunarBack() {
    clickStartLabel();
    clickEndLabel();
}

void EditorModel::startToToday(DateValue today) {
    setStartDate(today);
}

void EditorModel::endToToday(DateValue today) {
    setEndDate(today);
}

void EditorModel::endAfterStart(int days) {
    setEndDate(form_.start + days);
}

void EditorModel::startBeforeEnd(int days) {
    setStartDate(form_.end - days);
}

std::optional<std::string> EditorModel::lunarJump(bool startPicker) {
    const DateValue from = startPicker ? form_.start : form_.end;
    const CivilDate d = DecodeDate(from);
    const auto found = FindLunarDate(lunarList_, d.year, d.month, d.day, from);
    if (!found) return LunarDateNotFoundMessage(d.year, d.month, d.day);
    if (startPicker)
        setStartDate(*found);
    else
        setEndDate(*found);
    return std::nullopt;
}

std::string SliderTimeText(int position) {
    if (position < 0) position = 0;
    if (position > kSliderMax) position = kSliderMax;
    return ZeroPadLeft(std::to_string(position / 60), 2) + ":" +
           ZeroPadLeft(std::to_string(position % 60), 2) + ":" + "00";
}

int SliderPositionOfTime(DateValue time) {
    const int p = static_cast<int>(std::lround(time / 0.0006944444));
    return p < 0 ? 0 : (p > kSliderMax ? kSliderMax : p);
}

void EditorModel::setSlider(int position) {
    form_.slider = position < 0 ? 0 : (position > kSliderMax ? kSliderMax : position);
    form_.timeText = SliderTimeText(form_.slider);
}

namespace {
// A text on its way to a time while the user types it ("9", "9:", "9:3", "09:30:"): every
// part so far is one or two digits within its range. Taking such a text back would make it
// impossible to type a time into an emptied field.
bool IsTimeBeingTyped(const std::string& text) {
    const int limits[] = {23, 59, 59};
    size_t part = 0, digits = 0;
    int value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            if (++digits > 2 || value > limits[part]) return false;
        } else if (c == ':' && digits > 0 && part < 2) {
            ++part;
            digits = 0;
            value = 0;
        } else {
            return false;
        }
    }
    return true;
}
}  // namespace

bool EditorModel::setTimeText(const std::string& text) {
    form_.timeText = text;
    if (auto t = BaseStrToTime(text)) {
        form_.slider = SliderPositionOfTime(*t);
        return true;
    }
    return IsTimeBeingTyped(text);
}

int RoomInField(Field field, std::string_view stored) {
    return static_cast<int>(InfoOf(field).width) - static_cast<int>(GbByteLength(stored));
}

bool FitsField(Field field, std::string_view stored) {
    return RoomInField(field, stored) >= 0;
}

bool EditorModel::setSubject(const std::string& text) {
    if (!FitsField(Field::Subject, text)) {
        form_.widthRefused = Field::Subject;
        return false;
    }
    form_.widthRefused.reset();
    form_.subject = ContainsText(text, "'") ? std::string() : text;
    return true;
}

bool EditorModel::setSound(const std::string& text) {
    if (!FitsField(Field::SoundPath, text)) {
        form_.widthRefused = Field::SoundPath;
        return false;
    }
    form_.widthRefused.reset();
    form_.sound = text;
    return true;
}

int EditorModel::subjectRoom() const {
    return RoomInField(Field::Subject, form_.subject);
}

int EditorModel::textRoom() const {
    return RoomInField(Field::Content, TextFromLines(form_.text));
}

std::string TextFromLines(std::string_view anyLineBreaks) {
    std::string out;
    for (const std::string& line : SplitLines(anyLineBreaks)) out += line + "\r\n";
    return out;
}

std::string AppendLine(std::string_view text, std::string_view line) {
    return TextFromLines(text) + std::string(line) + "\r\n";
}

bool EditorModel::setText(const std::string& text) {
    const std::string stored = TextFromLines(text);
    if (!FitsField(Field::Content, stored)) {
        form_.widthRefused = Field::Content;
        return false;
    }
    form_.widthRefused.reset();
    form_.text = stored;
    return true;
}

bool EditorModel::copySubjectToText() {
    return setText(form_.subject);
}

bool EditorModel::applyPriority(std::string_view tag) {
    std::string t = TextFromLines(form_.text);
    for (std::string_view p : kPriorityTags)
        if (ContainsText(t, p)) t = RemoveMatchingLines(t, p);
    for (std::string_view p : kPriorityTags)
        if (ContainsText(t, p)) return false;
    return setText(AppendLine(t, tag));
}

std::optional<std::string> EditorModel::prepareAndCheck(EditorCommand command,
                                                        bool tagHasMonthAndCount) {
    const std::string end = AddMessageEnd(command);
    // A record without a subject would rise as a blank reminder. Checked first, so that a
    // refused command has moved nothing.
    if (IsBlankText(form_.subject)) return "主题不能为空!" + end;
    // 1. A record on the n-th weekday of a month starts on the chosen weekday.
    if (tagHasMonthAndCount) {
        const std::string w = GbSlice(form_.weekdayText, 2, 2);
        for (int i = 0; i <= 7; ++i) {
            if (WeekdayGlyph(form_.start + i) == w) {
                form_.start = form_.start + i;
                form_.end = form_.start;
                startChanged();
                endChanged();
                break;
            }
        }
    }
    // 2. Lunar records need a lunar date that recurs every year.
    if (form_.lunar) {
        const DateValue firstLunar = EncodeDate(kLunarFirstYear, kLunarFirstMonth, kLunarFirstDay);
        // A day outside the lunar table shows "00月零零"; such a record would never recur.
        const bool noLunar =
            form_.lunarDisplay.empty() || form_.lunarDisplay == GbSlice(kNoLunarDate, 6, 8);
        if (noLunar || form_.start < firstLunar) return std::string("找不到这天的农历!");
        // A 三十 recurs every year as its choice says: on a 29-day month's last day, or not
        // that year.
    }
    // 3. The window rules the recurrence relies on (a greyed choice counts as well).
    const CivilDate s = DecodeDate(form_.start);
    const CivilDate e = DecodeDate(form_.end);
    if (form_.selected(Choice::Quarterly)) {
        if (s.year % 100 != e.year % 100) return "不在同一年!" + end;
        if (QuarterOfDate(form_.start) != QuarterOfDate(form_.end)) return "不在同一季!" + end;
    }
    if (form_.selected(Choice::Yearly) && s.year % 100 != e.year % 100) return "不在同一年!" + end;
    if (form_.selected(Choice::Monthly) && s.month != e.month) return "不在同一月!" + end;
    // 4. The time must convert, or the record would be written half.
    if (!BaseStrToTime(form_.timeText)) return "时间不正确(例如 12:00:00)!" + end;
    return std::nullopt;
}

std::string WeeklyFieldOfListText(std::string_view listText) {
    if (listText == "一至五" || listText == kOfficialWorkdays) return "15";
    if (listText == "一至六") return "16";
    if (listText == "六至日") return "60";
    if (GbByteLength(listText) <= 4) return GbSlice(listText, 2, 2);
    return {};
}

std::string ListTextOfWeeklyField(std::string_view field) {
    if (field == "15") return "一至五";
    if (field == "16") return "一至六";
    if (field == "60") return "六至日";
    return "周" + std::string(field);
}

RecordValues EditorModel::recordValues() const {
    RecordValues v;
    v.active = form_.active ? "√" : "";
    v.subject = form_.subject;
    v.text = TextFromLines(form_.text);
    v.sound = form_.sound;
    v.start = form_.start;
    v.end = form_.end;
    v.time = BaseStrToTime(form_.timeText).value_or(0);
    v.exact = form_.exact ? "√" : "";
    if (form_.solar || form_.lunar) {
        if (form_.selected(Choice::Yearly))
            v.yearly = form_.solar ? "√" : "农";
        else if (form_.selected(Choice::Quarterly))
            v.yearly = "季";
        if (form_.selected(Choice::Monthly)) v.monthly = form_.solar ? "√" : "农";
        if (form_.selected(Choice::Days))
            v.daily = form_.cycleDays == 1 ? "√" : std::to_string(form_.cycleDays);
        if (form_.selected(Choice::Weekly)) v.weekly = WeeklyFieldOfListText(form_.weekdayText);
        if (!v.daily.empty() || !v.weekly.empty()) v.end = v.start;
        v.holidays = form_.holidayRule;
        v.officialWorkdays =
            form_.selected(Choice::Weekly) && form_.weekdayText == kOfficialWorkdays;
    }
    if (form_.lunar && (form_.selected(Choice::Yearly) || form_.selected(Choice::Monthly))) {
        const bool yearly = form_.selected(Choice::Yearly);
        const RecordLunarChoice choice{yearly ? form_.lunarLeap : LeapMonthChoice::OrdinaryOnly,
                                       form_.lunarMissing,
                                       form_.thirtiethOn && *form_.thirtiethOn == form_.end};
        const RecordLunarChoice byDefault{
            yearly ? DefaultLeapChoice(form_.end) : LeapMonthChoice::OrdinaryOnly,
            MissingDayChoice::LastDay, false};
        if (!(choice == byDefault)) v.lunarChoice = choice;
    }
    return v;
}

void EditorModel::placeDates(DateValue start, DateValue end) {
    form_.start = DateOf(start);
    form_.end = DateOf(end);
    if (form_.lunar) refreshLunarDisplay();
}

void EditorModel::load(const LoadedRecord& r, DateValue now) {
    // 3. The activation box.
    form_.activeCaption = std::string(kActiveCaption);
    form_.active = !r.active.empty();
    if (r.active == "||") form_.activeCaption = std::string(kPausedCaption);
    // 4.
    form_.subject = r.subject;
    form_.text = TextFromLines(r.text);
    form_.sound = r.sound;
    form_.widthRefused.reset();
    // 5. Each date with its change handling.
    setStartDate(ParseDateLoose(r.startText, now));
    setEndDate(ParseDateLoose(r.endText, now));
    // 6.
    form_.timeText = r.timeText;
    form_.slider = SliderPositionOfTime(r.time);
    // 8.
    form_.exact = r.exact == "√";
    // 10. (9, the placement of the dates, is the caller's.)
    if (!Trim(r.yearly + r.monthly + r.daily + r.weekly).empty()) {
        setSolar(true);
        form_.weekdayEnabled = true;
        form_.choiceEnabled.fill(true);
    } else {
        setSolar(false);
        form_.weekdayEnabled = false;
        form_.choiceEnabled.fill(false);
    }
    // 11. The choices; the boxes' handlers run as they would for a click.
    auto unselect = [this](Choice c) {
        if (form_.choice == c) form_.choice.reset();
    };
    if (r.yearly == "√")
        form_.choice = Choice::Yearly;
    else
        unselect(Choice::Yearly);
    if (r.yearly == "季")
        form_.choice = Choice::Quarterly;
    else
        unselect(Choice::Quarterly);
    if (r.yearly == "农") {
        setLunar(true);
        form_.choice = Choice::Yearly;
    } else {
        setLunar(false);
        if (r.yearly != "√") unselect(Choice::Yearly);
    }
    if (r.monthly == "农") {
        setLunar(true);
        form_.choice = Choice::Monthly;
    } else {
        if (r.monthly == "√")
            form_.choice = Choice::Monthly;
        else
            unselect(Choice::Monthly);
        if (r.yearly != "农") setLunar(false);
    }
    if (!r.daily.empty()) {
        form_.cycleDays = r.daily == "√" ? 1 : TryStrToInt(r.daily).value_or(1);
        setCycleDays(form_.cycleDays);
        form_.choice = Choice::Days;
    } else {
        unselect(Choice::Days);
    }
    if (!r.weekly.empty()) {
        form_.choice = Choice::Weekly;
        form_.weekdayEnabled = true;
        form_.weekdayText = r.weekly == "15" && r.officialWorkdays
                                ? std::string(kOfficialWorkdays)
                                : ListTextOfWeeklyField(r.weekly);
    } else {
        unselect(Choice::Weekly);
    }
    form_.holidayRule = r.holidays;
    // The lunar choices the record keeps, or the defaults that follow its end date.
    form_.lunarLeapChosen = r.lunarChoice.has_value();
    form_.lunarLeap = r.lunarChoice ? r.lunarChoice->leap : DefaultLeapChoice(form_.end);
    form_.lunarMissing = r.lunarChoice ? r.lunarChoice->missing : MissingDayChoice::LastDay;
    form_.thirtiethOn.reset();
    if (r.lunarChoice && r.lunarChoice->thirtieth) form_.thirtiethOn = form_.end;
}

void EditorModel::clear(DateValue now) {
    form_.active = true;
    form_.activeCaption = std::string(kActiveCaption);
    form_.subject.clear();
    form_.sound.clear();
    form_.text.clear();
    form_.holidayRule = HolidayRule::AsUsual;
    form_.widthRefused.reset();
    setTimeText(FormatTimeText(TimeOf(now)));
    form_.start = DateOf(now);
    form_.end = DateOf(now);
    setSolar(false);
    form_.exact = false;
    setLunar(false);
    form_.lunarLeapChosen = false;
    form_.lunarMissing = MissingDayChoice::LastDay;
    form_.thirtiethOn.reset();
    startChanged();
    endChanged();
}

void EditorModel::prepareForToday(DateValue now) {
    form_.weekdayEnabled = form_.solar;
    form_.choiceEnabled.fill(form_.solar);
    form_.start = DateOf(now);
    form_.end = DateOf(now);
    fireDateChanges();
}

void EditorModel::fireDateChanges() {
    startChanged();
    endChanged();
}

}  // namespace quillet::editor
