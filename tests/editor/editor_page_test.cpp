// The editor page offscreen: every recurrence kind added through its controls stores exactly its
// fields and loads back into the same controls; refusals change nothing; the one-second gate,
// Modify's three paths, priority buttons, time, lunar jump and the small rules of the page.
#include "editor/editor_page.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "editor/qt_text.h"
#include "tests/editor/editor_fixture.h"

namespace quillet::editor::test {
namespace {

class EditorPageTest : public ::testing::Test, public EditorFixture {
  public:
    EditorPage page{env};

    template <typename W>
    W* w(const char* name) {
        W* found = Find<W>(&page, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { w<QAbstractButton>(name)->click(); }
    // Key presses carrying the text (QTest's key clicks know ASCII only).
    void type(const char* name, const QString& text) {
        for (QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w<QWidget>(name), &press);
        }
    }
    void openGate() {
        QTimer* gate = page.gateTimer();
        gate->stop();
        gate->setInterval(0);
        gate->start();
        QApplication::processEvents();
        gate->setInterval(1000);
    }
    std::string field(size_t row, Field f) { return table.record(row).asText(f); }
    std::vector<std::string> infos() { return fake.dialogs.informationTexts(); }

    // Everything a user sees in the recurrence and date controls.
    struct Snapshot {
        bool solar, lunar;
        std::vector<bool> checked, enabled;
        bool weekdayEnabled;
        QString weekday;
        int cycle;
        bool cycleVisible;
        QDate start, end;
        bool lunarVisible;
        QString lunarText, subject, text, time;
        int slider;
        bool active;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot() {
        Snapshot s;
        s.solar = w<QCheckBox>("CheckBox2")->isChecked();
        s.lunar = w<QCheckBox>("CheckBox16")->isChecked();
        for (const char* r :
             {"RadioButton3", "RadioButton4", "RadioButton5", "RadioButton6", "RadioButton7"}) {
            s.checked.push_back(w<QRadioButton>(r)->isChecked());
            s.enabled.push_back(w<QRadioButton>(r)->isEnabled());
        }
        s.weekdayEnabled = w<QComboBox>("ComboBox1")->isEnabled();
        s.weekday = w<QComboBox>("ComboBox1")->currentText();
        s.cycle = w<QSpinBox>("SpinEdit4")->value();
        s.cycleVisible = !w<QSpinBox>("SpinEdit4")->isHidden();
        s.start = w<QDateEdit>("DateTimePicker1")->date();
        s.end = w<QDateEdit>("DateTimePicker2")->date();
        s.lunarVisible = !w<QToolButton>("SpeedButton33")->isHidden();
        s.lunarText = w<QToolButton>("SpeedButton33")->text();
        s.subject = w<QLineEdit>("Edit1")->text();
        s.text = w<QPlainTextEdit>("Memo1")->toPlainText();
        s.time = w<QLineEdit>("Edit2")->text();
        s.slider = w<QScrollBar>("ScrollBar1")->value();
        s.active = w<QCheckBox>("CheckBox1")->isChecked();
        return s;
    }
};

struct KindCase {
    const char* name;
    std::function<void(EditorPageTest&)> setup;
    const char *yearly, *monthly, *daily, *weekly;
    const char *start, *end;  // as stored
};

TEST_F(EditorPageTest, EveryKindStoresItsFieldsAndLoadsBack) {
    auto solar = [](EditorPageTest& t) { t.click("CheckBox2"); };
    const KindCase cases[] = {
        {"one-off", [](EditorPageTest&) {}, "", "", "", "", "2012-04-05", "2012-04-06"},
        {"yearly",
         [&](EditorPageTest& t) {
             solar(t);
             t.click("RadioButton3");
         },
         "√", "", "", "", "2012-04-05", "2012-04-06"},
        {"lunar yearly", [](EditorPageTest& t) { t.click("CheckBox16"); }, "农", "", "", "",
         "2012-04-05", "2012-04-06"},
        {"quarterly",
         [&](EditorPageTest& t) {
             solar(t);
             t.click("RadioButton7");
         },
         "季", "", "", "", "2012-04-05", "2012-04-06"},
        {"monthly",
         [&](EditorPageTest& t) {
             solar(t);
             t.click("RadioButton4");
         },
         "", "√", "", "", "2012-04-05", "2012-04-06"},
        {"lunar monthly",
         [](EditorPageTest& t) {
             t.click("CheckBox16");
             t.click("RadioButton4");
         },
         "", "农", "", "", "2012-04-05", "2012-04-06"},
        {"every day",
         [&](EditorPageTest& t) {
             solar(t);
             t.click("RadioButton5");
         },
         "", "", "√", "", "2012-04-05", "2012-04-05"},
        {"every 7 days",
         [&](EditorPageTest& t) {
             solar(t);
             t.click("RadioButton5");
             t.w<QSpinBox>("SpinEdit4")->setValue(7);
         },
         "", "", "7", "", "2012-04-05", "2012-04-05"},
        {"weekly Saturday",
         [&](EditorPageTest& t) {
             solar(t);
             t.w<QComboBox>("ComboBox1")->setCurrentText("周六");
         },
         "", "", "", "六", "2012-04-05", "2012-04-05"},
        {"Monday to Saturday",
         [&](EditorPageTest& t) {
             solar(t);
             t.w<QComboBox>("ComboBox1")->setCurrentText("一至六");
         },
         "", "", "", "16", "2012-04-05", "2012-04-05"},
        {"weekend",
         [&](EditorPageTest& t) {
             solar(t);
             t.click("RadioButton6");
             t.w<QComboBox>("ComboBox1")->setCurrentText("六至日");
         },
         "", "", "", "60", "2012-04-05", "2012-04-05"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        table.clear();
        fake.clock.setTicks(123456);
        page.commands().clear();
        openGate();
        type("Edit1", "会议");
        w<QPlainTextEdit>("Memo1")->setPlainText("第一行\n第二行");
        w<QDateEdit>("DateTimePicker1")->setDate(QDate(2012, 4, 5));
        w<QDateEdit>("DateTimePicker2")->setDate(QDate(2012, 4, 6));
        w<QScrollBar>("ScrollBar1")->setValue(495);
        c.setup(*this);
        const int backupsBefore = backups;
        click("SpeedButton10");
        ASSERT_TRUE(infos().empty()) << infos().front();
        ASSERT_EQ(table.recordCount(), 1u);
        EXPECT_EQ(field(0, Field::Active), "√");
        EXPECT_EQ(field(0, Field::Subject), "会议");
        EXPECT_EQ(field(0, Field::Content), "第一行\r\n第二行\r\n");
        EXPECT_EQ(field(0, Field::StartDate), c.start);
        EXPECT_EQ(field(0, Field::EndDate), c.end);
        EXPECT_EQ(field(0, Field::Time), "08:15:00");
        EXPECT_EQ(field(0, Field::Exact), "");
        EXPECT_EQ(field(0, Field::Yearly), c.yearly);
        EXPECT_EQ(field(0, Field::Monthly), c.monthly);
        EXPECT_EQ(field(0, Field::Daily), c.daily);
        EXPECT_EQ(field(0, Field::Weekly), c.weekly);
        EXPECT_EQ(field(0, Field::SoundPath), "");
        EXPECT_EQ(field(0, Field::RemindedAt), "");
        EXPECT_EQ(field(0, Field::Key), "会议　－－(123456)");
        EXPECT_EQ(backups, backupsBefore + 1);
        EXPECT_EQ(page.commands().editorKey(), "xx@@xx@");

        const Snapshot added = snapshot();
        page.commands().clear();
        table.first();
        page.loadCurrent();
        Snapshot loaded = snapshot();
        if (std::string(c.name) == "one-off") {
            // A one-off record loads with no choice selected (so no window rule applies).
            EXPECT_EQ(loaded.checked, std::vector<bool>(5, false));
            loaded.checked = added.checked;
        }
        EXPECT_TRUE(loaded == added);
        EXPECT_EQ(page.commands().editorKey(), "会议　－－(123456)");
    }
}

TEST_F(EditorPageTest, AddPlacesWeeklyDatesAndRefreshesTheViews) {
    type("Edit1", "周会");
    click("CheckBox2");
    w<QComboBox>("ComboBox1")->setCurrentText("周六");
    click("SpeedButton10");
    // Thursday 2012-04-05: the next Saturday is 04-07.
    EXPECT_EQ(w<QDateEdit>("DateTimePicker1")->date(), QDate(2012, 4, 7));
    EXPECT_EQ(w<QDateEdit>("DateTimePicker2")->date(), QDate(2012, 4, 7));
    EXPECT_EQ(refreshed, (std::vector<DateValue>{D(2012, 4, 7)}));
    EXPECT_EQ(scanRestarts, 1);
    // "添加成功" was shown for 1000 ms in place of the button.
    EXPECT_EQ(fake.pumps, (std::vector<int32_t>{1000}));
}

TEST_F(EditorPageTest, AddAndModifyReachTheScheduleFileBeforeTheyReportSuccess) {
    type("Edit1", "a");
    click("SpeedButton10");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].records, table.records());
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(fake.pumps, (std::vector<int32_t>{1000}));  // "添加成功"

    // A failed write is said, and no success is shown; the record stays in memory.
    openGate();
    storeError = "无法写入日程文件 /x/user.cds：磁盘空间不足（database or disk is full）";
    fake.pumps.clear();
    click("SpeedButton10");
    EXPECT_EQ(table.recordCount(), 2u);
    EXPECT_EQ(infos(), std::vector<std::string>{storeError});
    EXPECT_TRUE(fake.pumps.empty());

    openGate();
    storeError.clear();
    table.first();
    page.loadCurrent();
    w<QLineEdit>("Edit1")->selectAll();
    type("Edit1", "b");
    click("SpeedButton9");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].records[0].text(Field::Subject), "b");
    EXPECT_EQ(fake.pumps, (std::vector<int32_t>{1000}));  // "修改成功"
}

TEST_F(EditorPageTest, RefusedCommandsChangeNothing) {
    // No subject (blanks only): a blank reminder would rise.
    type("Edit1", "　 ");
    click("SpeedButton10");
    EXPECT_EQ(infos(), (std::vector<std::string>{"主题不能为空!不能添加!"}));
    EXPECT_EQ(table.recordCount(), 0u);
    type("Edit1", "年会");

    click("CheckBox2");
    w<QDateEdit>("DateTimePicker1")->setDate(QDate(2011, 12, 30));
    w<QDateEdit>("DateTimePicker2")->setDate(QDate(2012, 1, 2));
    click("SpeedButton10");
    EXPECT_EQ(infos().back(), "不在同一年!不能添加!");
    EXPECT_EQ(table.recordCount(), 0u);
    EXPECT_EQ(backups, 0);
    EXPECT_TRUE(stored.empty());
    EXPECT_EQ(scanRestarts, 0);

    // Not a time: refused with a message, nothing written (the gate was not used up).
    w<QDateEdit>("DateTimePicker1")->setDate(QDate(2012, 1, 1));
    w<QLineEdit>("Edit2")->selectAll();
    QTest::keyClick(w<QLineEdit>("Edit2"), Qt::Key_Backspace);
    click("SpeedButton10");
    EXPECT_EQ(infos().back(), "时间不正确(例如 12:00:00)!不能添加!");
    EXPECT_EQ(table.recordCount(), 0u);

    w<QScrollBar>("ScrollBar1")->setValue(600);
    click("SpeedButton10");
    ASSERT_EQ(table.recordCount(), 1u);
    const ScheduleRecord before = table.record(0);

    openGate();
    table.first();
    page.loadCurrent();
    w<QDateEdit>("DateTimePicker1")->setDate(QDate(2011, 12, 30));
    w<QDateEdit>("DateTimePicker2")->setDate(QDate(2012, 1, 2));
    click("SpeedButton9");
    EXPECT_EQ(infos().back(), "不在同一年!不能修改!");
    EXPECT_TRUE(table.record(0) == before);
    w<QLineEdit>("Edit1")->selectAll();
    QTest::keyClick(w<QLineEdit>("Edit1"), Qt::Key_Backspace);
    click("SpeedButton9");
    EXPECT_EQ(infos().back(), "主题不能为空!不能修改!");
    EXPECT_TRUE(table.record(0) == before);
}

TEST_F(EditorPageTest, ChoosingDaysShiftsNothingAndTabGoesFromSubjectToNotes) {
    page.resize(680, 260);
    page.show();
    click("CheckBox2");
    QApplication::processEvents();
    auto places = [this] {
        std::vector<QRect> out;
        for (const char* name : {"RadioButton6", "ComboBox1", "RadioButton7", "RadioButton5"})
            out.push_back(w<QWidget>(name)->geometry());
        return out;
    };
    const auto before = places();
    click("RadioButton5");  // "天数": the day box and its "天" appear
    QApplication::processEvents();
    EXPECT_TRUE(w<QSpinBox>("SpinEdit4")->isVisible());
    EXPECT_EQ(places(), before);
    click("RadioButton3");
    QApplication::processEvents();
    EXPECT_FALSE(w<QSpinBox>("SpinEdit4")->isVisible());
    EXPECT_EQ(places(), before);

    // Tab from the subject goes on to the notes, where the user writes next.
    QWidget* subject = w<QWidget>("Edit1");
    QWidget* next = subject->nextInFocusChain();
    while (next != subject &&
           !(next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, w<QWidget>("Memo1"));
}

TEST_F(EditorPageTest, TypingStopsAtTheFieldsWidthAndSaysSoInsteadOfCuttingAtAdd) {
    QString forty;
    for (int i = 0; i < 40; ++i) forty += QStringLiteral("会");
    type("Edit1", forty);
    EXPECT_EQ(w<QLabel>("subjectRoom")->text(), QStringLiteral("还可输入0字节"));
    type("Edit1", QStringLiteral("议"));  // one character too many: not taken, and said
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), forty);
    EXPECT_EQ(w<QLabel>("subjectRoom")->text(), QStringLiteral("已满,没有输入(最多80字节)"));
    EXPECT_EQ(w<QLabel>("subjectRoom")->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // The notes: a paste that would overflow is refused whole; one that fits goes in.
    auto* notes = w<QPlainTextEdit>("Memo1");
    QApplication::clipboard()->setText(QString(999, QLatin1Char('x')));
    notes->paste();
    EXPECT_EQ(notes->toPlainText(), QString());
    EXPECT_EQ(w<QLabel>("textRoom")->text(), QStringLiteral("备注已满,没有输入(最多1000字节)"));
    QApplication::clipboard()->setText(QString(996, QLatin1Char('x')));
    notes->paste();
    EXPECT_EQ(notes->toPlainText().size(), 996);
    EXPECT_EQ(w<QLabel>("textRoom")->text(), QStringLiteral("备注还可输入2字节"));
    type("Memo1", QStringLiteral("会"));  // 996 + 2 + CR LF = 1000 bytes
    type("Memo1", QStringLiteral("y"));
    EXPECT_EQ(notes->toPlainText(), QString(996, QLatin1Char('x')) + QStringLiteral("会"));
    // A priority tag without room changes nothing either.
    click("urgentButton");
    EXPECT_FALSE(notes->toPlainText().contains(QStringLiteral("【紧急】")));

    // What the editor shows is what is stored.
    click("SpeedButton10");
    ASSERT_EQ(table.recordCount(), 1u);
    EXPECT_EQ(field(0, Field::Subject), T(forty));
    EXPECT_EQ(field(0, Field::Content), T(notes->toPlainText()) + "\r\n");
}

TEST_F(EditorPageTest, AtMostOneAddPerSecondAndNoneDuringAScan) {
    type("Edit1", "a");
    click("SpeedButton10");
    click("SpeedButton10");
    EXPECT_EQ(table.recordCount(), 1u);
    EXPECT_EQ(fake.pumps.back(), 300);  // "程序繁忙" in the status label
    EXPECT_EQ(w<QLabel>("Label16")->text(), "程序繁忙");
    EXPECT_TRUE(w<QLabel>("Label16")->isHidden());

    openGate();
    scanBusy.set = true;
    click("SpeedButton10");
    EXPECT_EQ(table.recordCount(), 1u);
    scanBusy.set = false;

    openGate();
    click("SpeedButton10");
    EXPECT_EQ(table.recordCount(), 2u);
}

TEST_F(EditorPageTest, ModifyTheLoadedRecordOrAskForTheCurrentOne) {
    addRecord("甲", "甲key", D(2012, 4, 1), D(2012, 4, 1));
    addRecord("乙", "乙key", D(2012, 4, 2), D(2012, 4, 2));

    // Loaded, then another row made current: the loaded record is found by its key.
    table.first();
    page.loadCurrent();
    EXPECT_EQ(editorShown, 1);
    table.last();
    w<QLineEdit>("Edit1")->selectAll();
    type("Edit1", "甲改");
    click("SpeedButton9");
    EXPECT_TRUE(fake.dialogs.questionTexts().empty());
    EXPECT_EQ(field(0, Field::Subject), "甲改");
    EXPECT_EQ(field(0, Field::Key), "甲key");
    EXPECT_EQ(field(1, Field::Subject), "乙");
    EXPECT_EQ(table.recNo(), 0u);
    EXPECT_EQ(page.commands().editorKey(), "xx@@xx@");
    EXPECT_EQ(backups, 1);

    // Within the second: busy, nothing written.
    type("Edit1", "X");
    click("SpeedButton9");
    EXPECT_EQ(field(0, Field::Subject), "甲改");

    // Nothing loaded: the question for the current record; No leaves it.
    openGate();
    table.last();
    fake.dialogs.answers = {false};
    click("SpeedButton9");
    EXPECT_EQ(fake.dialogs.questionTexts(),
              (std::vector<std::string>{"是否修改当前提醒项的内容?\n\r当前项是:\n\r\n\r乙"}));
    EXPECT_EQ(field(1, Field::Subject), "乙");
    EXPECT_EQ(backups, 1);

    // Yes writes the editor into it; its key stays.
    openGate();
    fake.dialogs.answers = {true};
    click("SpeedButton9");
    EXPECT_EQ(field(1, Field::Subject), "甲改X");
    EXPECT_EQ(field(1, Field::Key), "乙key");
    EXPECT_EQ(backups, 2);
    EXPECT_TRUE(w<QCheckBox>("CheckBox1")->isChecked());
}

TEST_F(EditorPageTest, LoadShowsAPausedRecordAndWaitsForTheScan) {
    addRecord("停", "k", D(2012, 4, 1), D(2012, 4, 30), "||", "", "√");
    scanBusy.set = true;
    fake.onPump = [this](int32_t) { scanBusy.set = false; };
    page.loadCurrent();
    EXPECT_EQ(fake.pumps, (std::vector<int32_t>{300}));
    EXPECT_EQ(scanRestarts, 1);
    EXPECT_EQ(w<QCheckBox>("CheckBox1")->text(), "激活||");
    EXPECT_TRUE(w<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("RadioButton4")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("CheckBox2")->isChecked());
}

TEST_F(EditorPageTest, PriorityButtons) {
    w<QPlainTextEdit>("Memo1")->setPlainText("开会\n【较急】\n【普通】");
    click("urgentButton");
    EXPECT_EQ(w<QPlainTextEdit>("Memo1")->toPlainText(), "开会\n【紧急】");
    click("fairlyUrgentButton");
    EXPECT_EQ(w<QPlainTextEdit>("Memo1")->toPlainText(), "开会\n【较急】");
    w<QPlainTextEdit>("Memo1")->setPlainText("重要【较急】");
    click("urgentButton");
    EXPECT_EQ(w<QPlainTextEdit>("Memo1")->toPlainText(), "重要【较急】");
}

TEST_F(EditorPageTest, SliderAndTimeTextKeepInStep) {
    auto* slider = w<QScrollBar>("ScrollBar1");
    auto* time = w<QLineEdit>("Edit2");
    EXPECT_EQ(time->text(), "12:00:00");
    EXPECT_EQ(slider->value(), 700);
    slider->setValue(0);
    EXPECT_EQ(time->text(), "00:00:00");
    slider->setValue(1439);
    EXPECT_EQ(time->text(), "23:59:00");

    time->setFocus();
    time->end(false);
    QTest::keyClick(time, Qt::Key_Backspace);  // 23:59:0 is a time
    EXPECT_EQ(slider->value(), 1439);
    time->setText("08:30:00");
    time->end(false);
    QTest::keyClick(time, Qt::Key_Backspace);
    EXPECT_EQ(slider->value(), 510);
    // A character that makes the text no time is taken back.
    QTest::keyClick(time, Qt::Key_5);
    QTest::keyClick(time, Qt::Key_5);  // 08:30:055
    QApplication::processEvents();
    EXPECT_EQ(time->text(), "08:30:05");
    EXPECT_EQ(slider->value(), 510);
}

TEST_F(EditorPageTest, LunarJumpFromTheStartDateMenu) {
    w<QDateEdit>("DateTimePicker1")->setDate(QDate(2012, 4, 15));
    auto* menu = w<QMenu>("startDateMenu");
    QAction* jump = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == "跳到农历这个日期") jump = a;
    ASSERT_NE(jump, nullptr);
    jump->trigger();
    EXPECT_EQ(w<QDateEdit>("DateTimePicker1")->date(), QDate(2012, 5, 5));
    EXPECT_EQ(w<QToolButton>("SpeedButton20")->text(), "2012-05-05");
    EXPECT_TRUE(infos().empty());

    w<QDateEdit>("DateTimePicker1")->setDate(QDate(2012, 5, 31));
    jump->trigger();
    EXPECT_EQ(infos(), (std::vector<std::string>{"找不到这个农历的日期!\n2012年05月"}));
    EXPECT_EQ(w<QDateEdit>("DateTimePicker1")->date(), QDate(2012, 5, 31));
}

TEST_F(EditorPageTest, SubjectRulesTagInsertionAndBlink) {
    type("Edit1", "it");
    QKeyEvent apostrophe(QEvent::KeyPress, Qt::Key_Apostrophe, Qt::NoModifier, "'");
    QApplication::sendEvent(w<QLineEdit>("Edit1"), &apostrophe);
    EXPECT_EQ(w<QLineEdit>("Edit1")->text(), "it");
    EXPECT_EQ(infos(), (std::vector<std::string>{"请输入全角引号!"}));

    // Double-click on the weekday list while "每周" is selected appends the tag once.
    click("CheckBox2");
    click("RadioButton6");
    QLineEdit* weekdayEdit = w<QComboBox>("ComboBox1")->lineEdit();
    QTest::mouseDClick(weekdayEdit, Qt::LeftButton);
    QTest::mouseDClick(weekdayEdit, Qt::LeftButton);
    EXPECT_EQ(w<QPlainTextEdit>("Memo1")->toPlainText(), "【00月第2个】");
    EXPECT_EQ(fake.pumps, (std::vector<int32_t>{400}));

    // The "主题:" label raises the reminder window.
    int raised = 0;
    env.raiseReminderWindow = [&] { ++raised; };
    QTest::mouseClick(w<QLabel>("subjectLabel"), Qt::LeftButton);
    EXPECT_EQ(raised, 1);

    auto* exact = w<QCheckBox>("CheckBox9");
    exact->click();
    const QColor first = (page.secondTick(), exact->palette().color(QPalette::WindowText));
    const QColor second = (page.secondTick(), exact->palette().color(QPalette::WindowText));
    EXPECT_NE(first, second);
    exact->click();
    EXPECT_EQ(exact->palette().color(QPalette::WindowText), QColor(Qt::black));
}

}  // namespace
}  // namespace quillet::editor::test
