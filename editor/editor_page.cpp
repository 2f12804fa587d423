#include "editor/editor_page.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "commands/messages.h"
#include "commands/occurrence_commands.h"
#include "core/helpers.h"
#include "editor/limited_text_edit.h"
#include "editor/qt_text.h"
#include "views/date_calendar.h"

namespace quillet::editor {

namespace {

const QColor kControlBackground(216, 228, 255);
const QColor kSubjectFocus(155, 0, 0);
const QColor kFlashRed(222, 0, 0);
const QColor kFairlyUrgent(150, 126, 0);
const QColor kNormal(11, 185, 3);

QDate ToQDate(DateValue v) {
    const CivilDate c = DecodeDate(v);
    return QDate(c.year, c.month, c.day);
}

DateValue FromQDate(const QDate& d) {
    return EncodeDate(d.year(), d.month(), d.day());
}

void SetBackground(QWidget* w, const QColor& base, const QColor& text = Qt::black) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    w->setPalette(p);
}

// Only the enabled look: a greyed control keeps the style's disabled colour.
void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::ButtonText, colour);
        p.setColor(g, QPalette::WindowText, colour);
    }
    w->setPalette(p);
}

QToolButton* FlatButton(const QString& name, const QString& caption, const QString& hint = {}) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(caption);
    b->setAutoRaise(true);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

QToolButton* PictureButton(const QString& name, const QString& caption, QStyle::StandardPixmap icon,
                           const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(QApplication::style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(88);
    return b;
}

}  // namespace

EditorPage::EditorPage(EditorEnvironment& env, QWidget* parent)
    : QWidget(parent),
      env_(env),
      model_(env.lunar, env.clock().now()),
      commands_(env, model_, *this) {
    setObjectName("editorPage");
    build();
    wire();
    showState();
}

EditorPage::~EditorPage() = default;

void EditorPage::build() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);

    // Row 0: activation, subject, priority buttons.
    active_ = new QCheckBox(Q(kActiveCaption));
    active_->setObjectName("CheckBox1");
    subjectLabel_ = new QLabel("主题:");
    subjectLabel_->setObjectName("subjectLabel");
    subjectLabel_->setCursor(Qt::PointingHandCursor);
    subject_ = new QLineEdit;
    subject_->setObjectName("Edit1");
    subject_->setValidator(
        new LimitValidator([this](const QString& t) { return acceptsSubject(t); }, subject_));
    subjectRoom_ = new QLabel;
    subjectRoom_->setObjectName("subjectRoom");
    // As wide as its longest message, so the subject box keeps its width while the user types.
    subjectRoom_->setMinimumWidth(
        subjectRoom_->fontMetrics().horizontalAdvance(QStringLiteral("已满,没有输入(最多80字节)")) +
        4);
    auto* row0 = new QHBoxLayout;
    subjectLabel_->setBuddy(subject_);
    row0->addWidget(active_);
    row0->addWidget(subjectLabel_);
    row0->addWidget(subject_, 1);
    row0->addWidget(subjectRoom_);
    const char* priorityNames[3] = {"urgentButton", "fairlyUrgentButton", "normalButton"};
    const QColor priorityColours[3] = {QColor(255, 0, 0), kFairlyUrgent, kNormal};
    for (int i = 0; i < 3; ++i) {
        priority_[i] = FlatButton(priorityNames[i], Q(kPriorityTags[i]));
        SetTextColour(priority_[i], priorityColours[i]);
        row0->addWidget(priority_[i]);
    }
    priority_[2]->hide();  // "【普通】" is there but not offered
    grid->addLayout(row0, 0, 0, 1, 4);

    // Row 1: the text.
    auto* textLabel = new QLabel("备注:");
    text_ = new LimitedTextEdit;
    text_->setObjectName("Memo1");
    text_->setAcceptor([this](const QString& t) { return acceptsText(t); });
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setMinimumHeight(70);
    textLabel->setBuddy(text_);
    // Tab moves on to the next control (Ctrl+Tab types a tab character, as Qt has it).
    text_->setTabChangesFocus(true);
    grid->addWidget(textLabel, 1, 0, Qt::AlignTop);
    grid->addWidget(text_, 1, 1, 1, 3);

    // Row 2: the sound.
    auto* soundLabel = new QLabel("声音:");
    sound_ = new QLineEdit;
    sound_->setObjectName("Edit5");
    sound_->setValidator(
        new LimitValidator([this](const QString& t) { return acceptsSound(t); }, sound_));
    soundButton_ = FlatButton("soundButton", "【声音】", "选择提醒声音");
    soundLabel->setBuddy(sound_);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(sound_, 1);
    row2->addWidget(soundButton_);
    grid->addWidget(soundLabel, 2, 0);
    grid->addLayout(row2, 2, 1, 1, 3);

    // Row 3: the dates.
    auto makePicker = [](const char* name) {
        auto* p = new QDateEdit;
        p->setObjectName(name);
        p->setCalendarPopup(true);
        views::UseInterfaceCalendar(*p);
        p->setDisplayFormat("yyyy-MM-dd");
        p->setToolTip("单击 + 2  天");
        return p;
    };
    startLabel_ = FlatButton("SpeedButton24", "开始日期:");
    startPicker_ = makePicker("DateTimePicker1");
    startDisplay_ = FlatButton("SpeedButton20", "", "单击 + 1  天");
    endLabel_ = FlatButton("SpeedButton25", "结束日期:");
    endPicker_ = makePicker("DateTimePicker2");
    endDisplay_ = FlatButton("SpeedButton21", "", "单击 + 1  天");
    lunarBack_ = FlatButton("SpeedButton34", "<", "单击 - 1  天");
    lunarDisplay_ = FlatButton("SpeedButton33", "", "单击 + 1  天");
    startPicker_->setAccessibleName("开始日期");
    endPicker_->setAccessibleName("结束日期");
    startDisplay_->setAccessibleName("开始日期加一天");
    endDisplay_->setAccessibleName("结束日期加一天");
    lunarBack_->setAccessibleName("农历日期减一天");
    lunarDisplay_->setAccessibleName("农历日期加一天");
    for (QToolButton* b : {startDisplay_, endDisplay_, lunarDisplay_}) SetTextColour(b, Qt::red);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(startLabel_);
    row3->addWidget(startPicker_);
    row3->addWidget(startDisplay_);
    row3->addSpacing(8);
    row3->addWidget(endLabel_);
    row3->addWidget(endPicker_);
    row3->addWidget(endDisplay_);
    row3->addWidget(lunarBack_);
    row3->addWidget(lunarDisplay_);
    leapChoice_ = new QComboBox;
    leapChoice_->setObjectName("leapChoice");
    leapChoice_->setToolTip("闰月");
    leapChoice_->setAccessibleName("闰月");
    for (std::string_view item : kLeapChoiceItems) leapChoice_->addItem(Q(item));
    missingChoice_ = new QComboBox;
    missingChoice_->setObjectName("missingDayChoice");
    missingChoice_->setToolTip("小月没有三十");
    missingChoice_->setAccessibleName("小月没有三十");
    for (std::string_view item : kMissingDayItems) missingChoice_->addItem(Q(item));
    row3->addStretch(1);
    grid->addLayout(row3, 3, 0, 1, 4);

    // Row 4: the time.
    auto* timeLabel = new QLabel("时间:");
    time_ = new QLineEdit(Q(kDefaultTime));
    time_->setObjectName("Edit2");
    time_->setMaximumWidth(80);
    timeLabel->setBuddy(time_);
    slider_ = new QScrollBar(Qt::Horizontal);
    slider_->setObjectName("ScrollBar1");
    slider_->setRange(0, kSliderMax);
    slider_->setPageStep(60);
    exact_ = new QCheckBox("实时");
    exact_->setObjectName("CheckBox9");
    auto* row4 = new QHBoxLayout;
    row4->addWidget(time_);
    row4->addWidget(slider_, 1);
    row4->addWidget(exact_);
    grid->addWidget(timeLabel, 4, 0);
    grid->addLayout(row4, 4, 1, 1, 3);

    // Row 5: calendar boxes and the recurrence.
    solar_ = new QCheckBox("阳历");
    solar_->setObjectName("CheckBox2");
    lunar_ = new QCheckBox("农历");
    lunar_->setObjectName("CheckBox16");
    const char* choiceNames[kChoiceCount] = {"RadioButton3", "RadioButton4", "RadioButton5",
                                             "RadioButton6", "RadioButton7"};
    const char* choiceCaptions[kChoiceCount] = {"每年", "每月", "天数", "每周", "每季"};
    for (int i = 0; i < kChoiceCount; ++i) {
        choices_[i] = new QRadioButton(choiceCaptions[i]);
        choices_[i]->setObjectName(choiceNames[i]);
        choices_[i]->setAutoExclusive(false);
    }
    cycleDays_ = new QSpinBox;
    cycleDays_->setObjectName("SpinEdit4");
    cycleDays_->setRange(1, 99);
    cycleDays_->setToolTip("循环天数");
    cycleDays_->setAccessibleName("循环天数");
    cycleDaysLabel_ = new QLabel("天");
    cycleDaysLabel_->setObjectName("cycleDaysLabel");
    // The day box keeps its place while hidden, so choosing "天数" moves none of the controls
    // after it under the pointer.
    for (QWidget* w : std::initializer_list<QWidget*>{cycleDays_, cycleDaysLabel_}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    weekday_ = new QComboBox;
    weekday_->setObjectName("ComboBox1");
    weekday_->setEditable(true);
    weekday_->setInsertPolicy(QComboBox::NoInsert);
    weekday_->setMaxVisibleItems(11);
    weekday_->setToolTip("双击设置更多条件");
    for (std::string_view item : kWeekdayItems) weekday_->addItem(Q(item));
    holidayRule_ = new QComboBox;
    holidayRule_->setObjectName("holidayRule");
    holidayRule_->setToolTip("在法定节假日（休）的日程");
    holidayRule_->setAccessibleName("节假日");
    for (std::string_view item : kHolidayRuleItems) holidayRule_->addItem(Q(item));
    auto* row5 = new QHBoxLayout;
    row5->addWidget(solar_);
    row5->addWidget(lunar_);
    row5->addSpacing(8);
    row5->addWidget(choices_[0]);
    row5->addWidget(choices_[1]);
    // A lunar record's choices take the place of the solar ones while "农历" is ticked.
    row5->addWidget(leapChoice_);
    row5->addWidget(missingChoice_);
    row5->addWidget(choices_[2]);
    row5->addWidget(cycleDays_);
    row5->addWidget(cycleDaysLabel_);
    row5->addWidget(choices_[3]);
    row5->addWidget(weekday_);
    row5->addWidget(choices_[4]);
    row5->addSpacing(8);
    row5->addWidget(holidayRule_);
    row5->addStretch(1);
    grid->addLayout(row5, 5, 0, 1, 4);

    // Row 6: commands and their indications.
    // Alt with the underlined letter presses each of the three.
    add_ = PictureButton("SpeedButton10", "添加(&A)", QStyle::SP_FileDialogNewFolder,
                         "用以上所填内容 添加一项日程");
    modify_ = PictureButton("SpeedButton9", "修改(&M)", QStyle::SP_DialogSaveButton,
                            "用以上所填内容 修改以下所选日程项");
    clear_ = PictureButton("SpeedButton11", "清空(&C)", QStyle::SP_DialogResetButton,
                           "清空以上所填的内容");
    added_ = FlatButton("SpeedButton40", "添加成功");
    modified_ = FlatButton("SpeedButton41", "修改成功");
    for (QToolButton* b : {added_, modified_}) {
        SetTextColour(b, Qt::red);
        b->setMinimumWidth(88);
        b->hide();
    }
    status_ = new QLabel;
    status_->setObjectName("Label16");
    SetTextColour(status_, Qt::red);
    status_->hide();
    auto* row6 = new QHBoxLayout;
    row6->addWidget(add_);
    row6->addWidget(added_);
    row6->addWidget(modify_);
    row6->addWidget(modified_);
    row6->addWidget(clear_);
    row6->addWidget(status_);
    // The loaded record's changes of single occurrences and end of the series, when it has
    // any: one line, the whole list when it opens.
    exceptionsRow_ = new QWidget;
    auto* exceptionsBox = new QHBoxLayout(exceptionsRow_);
    exceptionsBox->setContentsMargins(8, 0, 0, 0);
    auto* exceptionsLabel = new QLabel(QStringLiteral("例外:"));
    exceptions_ = new QComboBox;
    exceptions_->setObjectName("exceptionList");
    exceptions_->setAccessibleName(QStringLiteral("这个日程的例外"));
    exceptions_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    exceptions_->setMinimumContentsLength(10);
    exceptionsLabel->setBuddy(exceptions_);
    removeException_ = FlatButton("removeException", "删除这个例外");
    exceptionsBox->addWidget(exceptionsLabel);
    exceptionsBox->addWidget(exceptions_, 1);
    exceptionsBox->addWidget(removeException_);
    exceptionsRow_->hide();
    row6->addWidget(exceptionsRow_, 1);
    row6->addStretch(1);
    textRoom_ = new QLabel;
    textRoom_->setObjectName("textRoom");
    row6->addWidget(textRoom_);
    grid->addLayout(row6, 6, 0, 1, 4);

    grid->setColumnStretch(1, 1);

    // The start-up colours.
    for (QWidget* w :
         std::initializer_list<QWidget*>{text_, subject_, time_, startPicker_, endPicker_, sound_})
        SetBackground(w, kControlBackground);

    gateTimer_ = new QTimer(this);
    gateTimer_->setObjectName("editorGateTimer");
    gateTimer_->setSingleShot(true);
    gateTimer_->setInterval(1000);
}

void EditorPage::wire() {
    auto after = [this](auto&& handler) {
        return [this, handler](auto&&...) {
            if (showing_) return;
            handler();
            showState();
        };
    };

    connect(active_, &QCheckBox::clicked, this,
            after([this] { model_.form().active = active_->isChecked(); }));
    connect(subject_, &QLineEdit::textEdited, this,
            after([this] { model_.setSubject(T(subject_->text())); }));
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_) return;
        model_.setText(T(text_->toPlainText()));
        showRooms();
    });
    connect(sound_, &QLineEdit::textChanged, this, [this](const QString& t) {
        sound_->setToolTip(t);
        if (!showing_) model_.setSound(T(t));
    });
    connect(soundButton_, &QToolButton::clicked, this, after([this] {
                const auto path =
                    env_.chooseSoundFile
                        ? env_.chooseSoundFile()
                        : env_.dialogs().openFile(
                              {"*.wav;*.mp3;*.exe", "*.wav;*.mp3", "*.exe", "*.*"}, "");
                if (path && !model_.setSound(*path))
                    Inform(env_.dialogs(), std::string(kSoundTooLong) + "\n" + *path);
            }));

    connect(startPicker_, &QDateEdit::dateChanged, this,
            after([this] { model_.setStartDate(FromQDate(startPicker_->date())); }));
    connect(endPicker_, &QDateEdit::dateChanged, this,
            after([this] { model_.setEndDate(FromQDate(endPicker_->date())); }));
    connect(startDisplay_, &QToolButton::clicked, this,
            after([this] { model_.clickStartDisplay(); }));
    connect(endDisplay_, &QToolButton::clicked, this, after([this] { model_.clickEndDisplay(); }));
    connect(startLabel_, &QToolButton::clicked, this, after([this] { model_.clickStartLabel(); }));
    connect(endLabel_, &QToolButton::clicked, this, after([this] { model_.clickEndLabel(); }));
    connect(lunarDisplay_, &QToolButton::clicked, this,
            after([this] { model_.clickLunarDisplay(); }));
    connect(lunarBack_, &QToolButton::clicked, this, after([this] { model_.clickLunarBack(); }));
    connect(leapChoice_, &QComboBox::activated, this, after([this] {
                model_.setLunarLeap(static_cast<LeapMonthChoice>(leapChoice_->currentIndex()));
            }));
    connect(
        missingChoice_, &QComboBox::activated, this, after([this] {
            model_.setLunarMissing(static_cast<MissingDayChoice>(missingChoice_->currentIndex()));
        }));

    connect(slider_, &QScrollBar::valueChanged, this,
            after([this] { model_.setSlider(slider_->value()); }));
    connect(time_, &QLineEdit::textEdited, this, &EditorPage::timeEdited);
    connect(exact_, &QCheckBox::clicked, this, after([this] {
                model_.form().exact = exact_->isChecked();
                if (!exact_->isChecked()) SetTextColour(exact_, Qt::black);
            }));

    connect(solar_, &QCheckBox::clicked, this,
            after([this] { model_.setSolar(solar_->isChecked()); }));
    connect(lunar_, &QCheckBox::clicked, this,
            after([this] { model_.setLunar(lunar_->isChecked()); }));
    for (int i = 0; i < kChoiceCount; ++i)
        connect(choices_[i], &QRadioButton::clicked, this,
                after([this, i] { model_.selectChoice(static_cast<Choice>(i)); }));
    connect(cycleDays_, &QSpinBox::valueChanged, this,
            after([this] { model_.setCycleDays(cycleDays_->value()); }));
    connect(holidayRule_, &QComboBox::currentIndexChanged, this, after([this] {
                model_.form().holidayRule = static_cast<HolidayRule>(holidayRule_->currentIndex());
            }));
    connect(weekday_, &QComboBox::currentTextChanged, this,
            after([this] { model_.setWeekdayText(T(weekday_->currentText())); }));

    for (int i = 0; i < 3; ++i)
        connect(priority_[i], &QToolButton::clicked, this,
                after([this, i] { model_.applyPriority(kPriorityTags[i]); }));

    connect(add_, &QToolButton::clicked, this, [this] { commands_.add(); });
    connect(modify_, &QToolButton::clicked, this, [this] { commands_.modify(); });
    connect(removeException_, &QToolButton::clicked, this, [this] {
        const int row = exceptions_->currentIndex();
        if (row < 0) return;
        RemoveException(env_, commands_.editorKey(), static_cast<size_t>(row));
        showExceptions();
    });
    connect(clear_, &QToolButton::clicked, this, [this] { commands_.clear(); });
    connect(gateTimer_, &QTimer::timeout, this, [this] { commands_.gateElapsed(); });

    // From the subject the user goes on to write the notes; the priority buttons are clicked.
    setTabOrder(subject_, text_);

    // Keys, focus, double-clicks and the subject label.
    subject_->installEventFilter(this);
    text_->viewport()->installEventFilter(this);
    weekday_->lineEdit()->installEventFilter(this);
    subjectLabel_->installEventFilter(this);

    // The two date menus.
    for (QWidget* w :
         std::initializer_list<QWidget*>{startPicker_, startDisplay_, startLabel_, endLabel_,
                                         priority_[0], priority_[1], priority_[2], soundButton_})
        attachMenu(w, true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{endPicker_, endDisplay_, lunarDisplay_, lunarBack_})
        attachMenu(w, false);
}

QMenu* EditorPage::startMenu() {
    if (startMenu_) return startMenu_;
    startMenu_ = new QMenu(this);
    startMenu_->setObjectName("startDateMenu");
    auto run = [this](auto&& f) {
        return [this, f] {
            f();
            showState();
        };
    };
    startMenu_->addAction("跳到今天", this,
                          run([this] { model_.startToToday(env_.clock().now()); }));
    startMenu_->addAction("跳到农历这个日期", this, [this] { runLunarJump(true); });
    startMenu_->addSeparator();
    startMenu_->addAction("结束日期比此 多 3 天", this, run([this] { model_.endAfterStart(3); }));
    startMenu_->addAction("结束日期比此 多 5 天", this, run([this] { model_.endAfterStart(5); }));
    startMenu_->addAction("结束日期比此 多 10 天", this, run([this] { model_.endAfterStart(10); }));
    return startMenu_;
}

QMenu* EditorPage::endMenu() {
    if (endMenu_) return endMenu_;
    endMenu_ = new QMenu(this);
    endMenu_->setObjectName("endDateMenu");
    auto run = [this](auto&& f) {
        return [this, f] {
            f();
            showState();
        };
    };
    endMenu_->addAction("跳到今天", this, run([this] { model_.endToToday(env_.clock().now()); }));
    endMenu_->addAction("跳到农历这个日期", this, [this] { runLunarJump(false); });
    endMenu_->addSeparator();
    endMenu_->addAction("开始日期比此 少 3 天", this, run([this] { model_.startBeforeEnd(3); }));
    endMenu_->addAction("开始日期比此 少 5天", this, run([this] { model_.startBeforeEnd(5); }));
    endMenu_->addAction("开始日期比此 少 10 天", this, run([this] { model_.startBeforeEnd(10); }));
    return endMenu_;
}

void EditorPage::attachMenu(QWidget* w, bool start) {
    QMenu* menu = start ? startMenu() : endMenu();
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    // The picker's own line edit would show its edit menu; let the right-click reach the picker.
    if (auto* inner = w->findChild<QLineEdit*>()) inner->setContextMenuPolicy(Qt::NoContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [w, menu](const QPoint& pos) { menu->popup(w->mapToGlobal(pos)); });
}

void EditorPage::runLunarJump(bool start) {
    if (auto message = model_.lunarJump(start)) Inform(env_.dialogs(), *message);
    showState();
}

void EditorPage::timeEdited(const QString& text) {
    if (model_.setTimeText(T(text))) {
        showState();
        return;
    }
    // Not a time: take back the character just typed, as a Backspace would.
    QCoreApplication::postEvent(time_,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
    QCoreApplication::postEvent(
        time_, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier));
}

bool EditorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == subject_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->text() == "'") {
                Inform(env_.dialogs(), std::string(kApostropheRefused));
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            SetBackground(subject_, kSubjectFocus, Qt::white);
        } else if (event->type() == QEvent::FocusOut) {
            SetBackground(subject_, startPicker_->palette().color(QPalette::Base), Qt::black);
        }
    } else if (watched == text_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        model_.copySubjectToText();
        showState();
        return true;
    } else if (watched == weekday_->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        const bool added = model_.insertWeekdayTag();
        showState();  // a tag without room is refused, and the page says so
        if (added) {
            const QPalette saved = text_->palette();
            SetBackground(text_, kFlashRed, Qt::white);
            env_.pumpDelay(400);
            text_->setPalette(saved);
        }
        return true;
    } else if (watched == subjectLabel_ && event->type() == QEvent::MouseButtonPress) {
        if (env_.raiseReminderWindow) env_.raiseReminderWindow();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void EditorPage::setLongDateDisplay(bool longDates) {
    const QString format =
        longDates ? QStringLiteral("yyyy'年'M'月'd'日'") : QStringLiteral("yyyy-MM-dd");
    startPicker_->setDisplayFormat(format);
    endPicker_->setDisplayFormat(format);
}

void EditorPage::fireDateChanges() {
    model_.fireDateChanges();
    showState();
}

void EditorPage::prepareForToday(DateValue now) {
    model_.prepareForToday(now);
    showState();
}

QStringList EditorPage::textLines() const {
    return text_->toPlainText().split('\n');
}

void EditorPage::setText(const QString& text) {
    model_.setText(T(text));
    showState();
}

void EditorPage::secondTick() {
    if (!exact_->isChecked()) return;
    blinkRed_ = !blinkRed_;
    SetTextColour(exact_, blinkRed_ ? Qt::red : Qt::black);
}

void EditorPage::showExceptions() {
    if (!exceptions_) return;
    const auto index = env_.table.find(commands_.editorKey());
    const std::vector<std::string> lines =
        index ? ExceptionLines(env_.table.record(*index).rules().exceptions)
              : std::vector<std::string>{};
    exceptions_->clear();
    int widest = 0;
    for (const std::string& line : lines) {
        exceptions_->addItem(Q(line));
        widest = std::max(widest, exceptions_->fontMetrics().horizontalAdvance(Q(line)));
    }
    exceptions_->view()->setMinimumWidth(widest + 24);
    exceptionsRow_->setVisible(!lines.empty());
}

void EditorPage::showState() {
    showExceptions();
    if (showing_) return;
    showing_ = true;
    const EditorForm& f = model_.form();
    {
        const QSignalBlocker b1(active_), b2(subject_), b3(text_), b4(sound_), b5(startPicker_),
            b6(endPicker_), b7(time_), b8(slider_), b9(exact_), b10(solar_), b11(lunar_),
            b12(cycleDays_), b13(weekday_);
        active_->setChecked(f.active);
        active_->setText(Q(f.activeCaption));
        if (T(subject_->text()) != f.subject) subject_->setText(Q(f.subject));
        if (TextFromLines(T(text_->toPlainText())) != f.text) {
            QString shown;
            for (const std::string& line : SplitLines(f.text)) {
                if (!shown.isEmpty()) shown += '\n';
                shown += Q(line);
            }
            text_->setPlainText(shown);
        }
        if (T(sound_->text()) != f.sound) sound_->setText(Q(f.sound));
        sound_->setToolTip(sound_->text());
        startPicker_->setDate(ToQDate(f.start));
        endPicker_->setDate(ToQDate(f.end));
        startDisplay_->setText(Q(FormatDateSep(f.start, DateSep())));
        endDisplay_->setText(Q(FormatDateSep(f.end, DateSep())));
        startPicker_->setEnabled(f.startPickerEnabled && f.startDisplayEnabled());
        startDisplay_->setEnabled(f.startDisplayEnabled());
        endPicker_->setEnabled(f.endPickerEnabled && f.endDisplayEnabled());
        endDisplay_->setEnabled(f.endDisplayEnabled());
        if (T(time_->text()) != f.timeText) time_->setText(Q(f.timeText));
        slider_->setValue(f.slider);
        exact_->setChecked(f.exact);
        if (!f.exact) SetTextColour(exact_, Qt::black);
        solar_->setChecked(f.solar);
        lunar_->setChecked(f.lunar);
        for (int i = 0; i < kChoiceCount; ++i) {
            const QSignalBlocker b(choices_[i]);
            choices_[i]->setChecked(f.selected(static_cast<Choice>(i)));
            choices_[i]->setEnabled(f.choiceEnabled[i]);
        }
        cycleDays_->setValue(f.cycleDays);
        cycleDays_->setVisible(f.cycleDaysVisible());
        cycleDaysLabel_->setVisible(f.cycleDaysVisible());
        if (T(weekday_->currentText()) != f.weekdayText) weekday_->setEditText(Q(f.weekdayText));
        weekday_->setEnabled(f.weekdayEnabled);
        {
            const QSignalBlocker b(holidayRule_);
            holidayRule_->setCurrentIndex(static_cast<int>(f.holidayRule));
        }
        holidayRule_->setEnabled(f.holidayRuleEnabled());
        lunarDisplay_->setText(Q(f.lunarDisplay));
        lunarDisplay_->setVisible(f.lunarDisplayVisible);
        lunarBack_->setVisible(f.lunarDisplayVisible);
        {
            const QSignalBlocker c1(leapChoice_), c2(missingChoice_);
            leapChoice_->setCurrentIndex(static_cast<int>(f.lunarLeap));
            missingChoice_->setCurrentIndex(static_cast<int>(f.lunarMissing));
        }
        leapChoice_->setVisible(f.lunarChoicesVisible());
        missingChoice_->setVisible(f.lunarChoicesVisible());
        leapChoice_->setEnabled(f.leapChoiceEnabled());
        for (QWidget* w :
             std::initializer_list<QWidget*>{choices_[2], choices_[3], weekday_, choices_[4]})
            w->setVisible(!f.lunarChoicesVisible());
        showRooms();
    }
    showing_ = false;
}

bool EditorPage::acceptsSubject(const QString& text) {
    if (FitsField(Field::Subject, T(text))) return true;
    model_.refuseForWidth(Field::Subject);
    showRooms();
    return false;
}

bool EditorPage::acceptsText(const QString& text) {
    if (FitsField(Field::Content, TextFromLines(T(text)))) return true;
    model_.refuseForWidth(Field::Content);
    showRooms();
    return false;
}

bool EditorPage::acceptsSound(const QString& text) {
    if (FitsField(Field::SoundPath, T(text))) return true;
    if (!showing_) Inform(env_.dialogs(), std::string(kSoundTooLong));
    return false;
}

void EditorPage::showRooms() {
    const std::optional<Field> refused = model_.form().widthRefused;
    auto show = [](QLabel* label, bool full, const QString& text) {
        label->setText(text);
        SetTextColour(label, full ? QColor(255, 0, 0) : QColor(90, 90, 90));
    };
    show(subjectRoom_, refused == Field::Subject,
         refused == Field::Subject
             ? QStringLiteral("已满,没有输入(最多%1字节)").arg(InfoOf(Field::Subject).width)
             : QStringLiteral("还可输入%1字节").arg(model_.subjectRoom()));
    show(textRoom_, refused == Field::Content,
         refused == Field::Content
             ? QStringLiteral("备注已满,没有输入(最多%1字节)").arg(InfoOf(Field::Content).width)
             : QStringLiteral("备注还可输入%1字节").arg(model_.textRoom()));
}

void EditorPage::showFlash(QToolButton* button, QToolButton* replacement) {
    button->hide();
    replacement->show();
    env_.pumpDelay(1000);
    replacement->hide();
    button->show();
}

void EditorPage::showBusy() {
    status_->setText("程序繁忙");
    status_->show();
    env_.pumpDelay(300);
    status_->hide();
}

void EditorPage::showAdded() {
    showFlash(add_, added_);
}

void EditorPage::showModified() {
    showFlash(modify_, modified_);
}

void EditorPage::armGate() {
    gateTimer_->start();
}

void EditorPage::focusSubject() {
    subject_->setFocus();
}

}  // namespace quillet::editor
