#include "commands/editor_commands.h"

#include "commands/messages.h"
#include "core/helpers.h"
#include "data/schedule_table.h"
#include "engine/occurrence.h"

namespace quillet::editor {

bool EditorEnvironment::storeChange() const {
    if (!saveSchedule) return true;
    const std::string error = saveSchedule();
    if (error.empty()) return true;
    Inform(dialogs(), error);
    return false;
}

EditorCommands::EditorCommands(EditorEnvironment& env, EditorModel& model, EditorView& view)
    : env_(env), model_(model), view_(view) {}

void EditorCommands::waitForScan() {
    env_.waitForScan();
}

bool EditorCommands::passesChecks(EditorCommand command) {
    const WeekdayTag tag = getzy(model_.form().text);
    const auto message = model_.prepareAndCheck(command, tag.month != -1 && tag.ordinal != -1);
    view_.showState();  // the weekday move may have moved the dates
    if (!message) return true;
    Inform(env_.dialogs(), *message);
    return false;
}

bool EditorCommands::takeGate() {
    if (!ready_) {
        view_.showBusy();
        return false;
    }
    ready_ = false;
    view_.armGate();
    if (env_.scanBusy) {
        view_.showBusy();
        return false;
    }
    if (env_.restartScanTimer) env_.restartScanTimer();
    return true;
}

bool EditorCommands::writeCurrent() {
    ScheduleTable& t = env_.table;
    if (t.state() == ScheduleTable::State::Browse && t.isEmpty()) return false;
    const RecordValues v = model_.recordValues();
    if (t.state() == ScheduleTable::State::Browse) t.edit();
    t.setText(Field::Active, v.active);
    t.setText(Field::Subject, v.subject);
    t.setText(Field::Content, v.text);
    t.setText(Field::SoundPath, v.sound);
    t.setDate(Field::StartDate, v.start);
    t.setDate(Field::EndDate, v.end);
    t.setDate(Field::Time, v.time);
    t.setText(Field::Exact, v.exact);
    t.setText(Field::Yearly, v.yearly);
    t.setText(Field::Monthly, v.monthly);
    t.setText(Field::Daily, v.daily);
    t.setText(Field::Weekly, v.weekly);
    // The holiday rule, 法定工作日 and the lunar choices beside the fields; the record's other
    // rules stay.
    RecordRules rules = t.current().rules();
    rules.holidays = v.holidays;
    rules.officialWorkdays = v.officialWorkdays;
    rules.lunar = v.lunarChoice;
    if (!(rules == t.current().rules())) t.setRules(std::move(rules));
    return true;
}

void EditorCommands::placeDatesFor(const std::string& daily, const std::string& weekly) {
    if (auto w = PlaceCycleDates(daily, weekly, DateOf(env_.clock().now())))
        model_.placeDates(w->start, w->end);
}

void EditorCommands::saveBackup() {
    if (!env_.saveBackup) return;
    const std::string error = env_.saveBackup();
    if (!error.empty()) Inform(env_.dialogs(), error);
}

void EditorCommands::add() {
    if (!passesChecks(EditorCommand::Add)) return;
    editorKey_ = std::string(kNoEditorKey);
    if (!takeGate()) return;

    ScheduleTable& t = env_.table;
    t.append();
    writeCurrent();
    t.setText(Field::Key, MakeRecordKey(t.text(Field::Subject), env_.clock()));
    const std::string daily = t.text(Field::Daily);
    const std::string weekly = t.text(Field::Weekly);
    t.post();
    // user.cds first: it is what the next start opens.
    const bool stored = env_.storeChange();
    saveBackup();

    placeDatesFor(daily, weekly);
    view_.showState();
    if (env_.refreshViews) env_.refreshViews(model_.form().end);
    if (stored) view_.showAdded();
    model_.form().active = true;
    view_.showState();
}

void EditorCommands::modify() {
    if (!passesChecks(EditorCommand::Modify)) return;
    if (!takeGate()) return;

    ScheduleTable& t = env_.table;
    bool write = false;
    if (!t.isEmpty()) {
        if (t.text(Field::Key) == editorKey_ || t.locate(editorKey_)) {
            write = true;
            editorKey_ = std::string(kNoEditorKey);
        } else {
            write =
                Ask(env_.dialogs(), std::string(kModifyCurrentQuestion) + t.text(Field::Subject));
        }
    }
    bool written = false;
    if (write) {
        waitForScan();
        if (env_.restartScanTimer) env_.restartScanTimer();
        written = writeCurrent();
        if (written) {
            const std::string daily = t.text(Field::Daily);
            const std::string weekly = t.text(Field::Weekly);
            t.post();
            placeDatesFor(daily, weekly);
        }
    }
    if (written) {
        view_.showState();
        if (env_.refreshViews) env_.refreshViews(model_.form().end);
        const bool stored = env_.storeChange();
        saveBackup();
        if (stored) view_.showModified();
    }
    model_.form().active = true;
    view_.showState();
}

void EditorCommands::clear() {
    model_.clear(env_.clock().now());
    view_.showState();
    view_.focusSubject();
}

void EditorCommands::prepareForDay(DateValue day, int daysBefore, bool noon) {
    if (env_.showEditorPage) env_.showEditorPage();
    model_.clear(env_.clock().now());
    model_.setStartDate(DateOf(day) - daysBefore);
    model_.setEndDate(DateOf(day));
    if (noon) model_.setSlider(720);
    view_.showState();
    if (env_.showEditorPage) env_.showEditorPage();
    view_.focusSubject();
}

void EditorCommands::prepareForTodayLater(int minutes) {
    if (env_.showEditorPage) env_.showEditorPage();
    const DateValue now = env_.clock().now();
    model_.clear(now);
    model_.setSlider(model_.form().slider + minutes);  // stops at 1439
    model_.setStartDate(DateOf(now));
    model_.setEndDate(DateOf(now));
    view_.showState();
    view_.focusSubject();
}

void EditorCommands::setLunarBox(bool ticked) {
    model_.setLunar(ticked);
    view_.showState();
}

void EditorCommands::load() {
    waitForScan();
    if (env_.restartScanTimer) env_.restartScanTimer();
    ScheduleTable& t = env_.table;
    if (t.isEmpty()) return;
    if (env_.showEditorPage) env_.showEditorPage();

    LoadedRecord r;
    r.active = t.text(Field::Active);
    r.subject = t.text(Field::Subject);
    r.text = t.text(Field::Content);
    r.sound = t.text(Field::SoundPath);
    r.startText = t.asText(Field::StartDate);
    r.endText = t.asText(Field::EndDate);
    r.timeText = t.asText(Field::Time);
    r.time = t.date(Field::Time).value_or(0);
    r.exact = t.text(Field::Exact);
    r.yearly = t.text(Field::Yearly);
    r.monthly = t.text(Field::Monthly);
    r.daily = t.text(Field::Daily);
    r.weekly = t.text(Field::Weekly);
    r.key = t.text(Field::Key);
    r.holidays = t.current().rules().holidays;
    r.officialWorkdays = t.current().rules().officialWorkdays;
    r.lunarChoice = t.current().rules().lunar;
    model_.load(r, env_.clock().now());
    editorKey_ = r.key;
    placeDatesFor(r.daily, r.weekly);
    view_.showState();
    view_.focusSubject();
}

}  // namespace quillet::editor
