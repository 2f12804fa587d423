#include "alerts/reminder_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "commands/occurrence_commands.h"
#include "core/date_text.h"
#include "core/text.h"
#include "engine/pause.h"

namespace quillet {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}
std::string S(const QString& text) {
    return text.toStdString();
}

// 宋体 is not on this platform; fontconfig picks the first family it has.
QFont SongFont(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(pixels);
    return font;
}

QPushButton* FlatButton(const QString& caption, const QString& hint, const char* name,
                        QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void Tint(QWidget* widget, const Rgb& rgb) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QColor(rgb.red, rgb.green, rgb.blue));
    widget->setPalette(palette);
}

const QColor kSkyBlue(166, 202, 240);

// Information boxes carry the program's name, as the platform's plain message box does.
constexpr const char* kMessageTitle = "Quillet";

}  // namespace

ReminderWindow::ReminderWindow(ScheduleTable& table, AlertListRefs lists,
                               PlatformServices& services, SoundControl& sound, ReminderHooks hooks,
                               QWidget* parent)
    : QDialog(parent),
      table_(table),
      lists_(lists),
      services_(services),
      sound_(sound),
      hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("ReminderWindow"));
    setWindowTitle(QStringLiteral("日程提醒:"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(362, 327);
    setFont(SongFont(12));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kSkyBlue);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    auto* before = new QLabel(QStringLiteral("再提醒时间:"), this);
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QStringLiteral("SpinEdit1"));
    minutes_->setToolTip(QStringLiteral("再提醒时间"));
    minutes_->setRange(1, 999999);
    minutes_->setSingleStep(5);
    minutes_->setValue(10);
    minutes_->setFixedWidth(56);
    auto* after = new QLabel(QStringLiteral("分钟"), this);
    before->setBuddy(minutes_);
    status_ = new QLabel(QStringLiteral("再提醒开启"), this);
    status_->setObjectName(QStringLiteral("Label2"));
    status_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    // The messages come and go in a slot of their own, wide enough for the longest of them,
    // so that "再提醒" and "知道了" never move while the user is about to click one.
    int widest = 0;
    for (const char* message : {"再提醒开启", "程序繁忙!", "延长成功", "设置成功", "删除成功"})
        widest =
            std::max(widest, status_->fontMetrics().horizontalAdvance(QString::fromUtf8(message)));
    status_->setFixedWidth(widest + 2);
    QSizePolicy keepPlace = status_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    status_->setSizePolicy(keepPlace);
    status_->hide();
    snoozeButton_ = FlatButton(QStringLiteral("再提醒"), QStringLiteral("再提醒所勾选的行"),
                               "SpeedButton1", this);
    dismissButton_ =
        FlatButton(QStringLiteral("知道了"), QStringLiteral("关闭窗口"), "SpeedButton2", this);
    for (QPushButton* button : {snoozeButton_, dismissButton_})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 16);
    top->addWidget(before);
    top->addWidget(minutes_);
    top->addWidget(after);
    top->addWidget(status_);
    top->addStretch(1);
    top->addWidget(snoozeButton_);
    top->addWidget(dismissButton_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("CheckListBox1"));
    list_->setAccessibleName(QStringLiteral("到期的提醒"));
    list_->setToolTip(QStringLiteral("勾选"));
    list_->setFont(SongFont(16));
    list_->setUniformItemSizes(true);
    list_->setFixedHeight(16 * 5 + 6);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->viewport()->installEventFilter(this);

    pane_ = new QPlainTextEdit(this);
    pane_->setObjectName(QStringLiteral("Memo1"));
    pane_->setAccessibleName(QStringLiteral("提醒内容"));
    pane_->setTabChangesFocus(true);
    pane_->setReadOnly(true);
    pane_->setFont(SongFont(16));
    pane_->viewport()->installEventFilter(this);

    timeBar_ = FlatButton(QString(), QStringLiteral("再提醒所勾选的行"), "SpeedButton3", this);
    timeBar_->setAccessibleName(QStringLiteral("提醒时间"));
    timeBar_->setCursor(Qt::ArrowCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(list_);
    layout->addWidget(pane_, 1);
    layout->addWidget(timeBar_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    extendAction_ = menu_->addAction(QStringLiteral("延长一天"));
    deactivateAction_ = menu_->addAction(QStringLiteral("设置为不激活"));
    pauseAction_ = menu_->addAction(QStringLiteral("此周期内暂停"));
    skipNextAction_ = menu_->addAction(QStringLiteral("跳过下一次"));
    menu_->addSeparator();
    deleteAction_ = menu_->addAction(QStringLiteral("删除选中的日程"));

    riseTimer_ = new QTimer(this);
    riseTimer_->setSingleShot(true);
    riseTimer_->setInterval(100);

    connect(riseTimer_, &QTimer::timeout, this, &ReminderWindow::rise);
    connect(snoozeButton_, &QPushButton::clicked, this, &ReminderWindow::snooze);
    connect(dismissButton_, &QPushButton::clicked, this, &ReminderWindow::closeAlerts);
    connect(minutes_, &QSpinBox::valueChanged, this, &ReminderWindow::onMinutesChanged);
    connect(list_, &QListWidget::currentRowChanged, this, &ReminderWindow::onRowChanged);
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A click on the row that was already selected selects it again.
        const int row = list_->row(item);
        if (row == rowAtPress_) handleSelection(row);
        rowAtPress_ = -1;
    });
    connect(list_, &QListWidget::itemChanged, this, &ReminderWindow::onItemChanged);
    connect(list_, &QListWidget::itemDoubleClicked, this, &ReminderWindow::onRowDoubleClicked);
    connect(list_, &QListWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        prepareMenu();
        menu_->popup(list_->viewport()->mapToGlobal(pos));
    });
    connect(extendAction_, &QAction::triggered, this, &ReminderWindow::extendOneDay);
    connect(deactivateAction_, &QAction::triggered, this, &ReminderWindow::deactivate);
    connect(pauseAction_, &QAction::triggered, this, &ReminderWindow::pauseForPeriod);
    connect(skipNextAction_, &QAction::triggered, this, &ReminderWindow::skipNext);
    connect(deleteAction_, &QAction::triggered, this, &ReminderWindow::deleteRecord);
    paneChanged();
}

ReminderWindow::~ReminderWindow() = default;

// --- text pane -------------------------------------------------------------------------------

void ReminderWindow::setPaneText(const std::string& text) {
    // Compared as given: the pane itself turns CR LF into LF.
    if (text == paneText_) return;
    paneText_ = text;
    pane_->setPlainText(Q(text));
    paneChanged();
}

std::string ReminderWindow::paneText() const {
    return paneText_;
}

void ReminderWindow::paneChanged() {
    const std::string text = paneText();
    const Rgb tint = TintOfText(text);
    Tint(pane_, tint);
    Tint(list_, tint);
    // Ticks survive a change of the text: they follow the rows' stamps, not a refill.
    if (!hooks_.startShutdownCountdown) return;
    const bool powerOff = ContainsText(text, "【关机】"), restart = ContainsText(text, "【重启】");
    // A shutdown text arms the countdown once while the window is up. Viewing it again (after
    // another row, or when a scan refills the list) must not arm it anew once the user has
    // answered No: unanswered, that would power the computer off against the user's answer.
    if ((!powerOff && !restart) || !armedTexts_.insert(text).second) return;
    if (powerOff) hooks_.startShutdownCountdown(ShutdownTag::PowerOff);
    if (restart) hooks_.startShutdownCountdown(ShutdownTag::Restart);
}

void ReminderWindow::followFirstLineLink() {
    const FirstLineAction action = FirstLineActionOf(paneText());
    if (action.kind == FirstLineAction::UpdateCheck) {
        closeAlerts();
        if (hooks_.runUpdateCheck) hooks_.runUpdateCheck();
    } else if (action.kind == FirstLineAction::OpenAddress) {
        services_.launcher.openWebAddress(action.address);
    }
}

// --- list ------------------------------------------------------------------------------------

std::vector<std::string> ReminderWindow::listRows() const {
    std::vector<std::string> rows;
    rows.reserve(list_->count());
    for (int i = 0; i < list_->count(); ++i) rows.push_back(S(list_->item(i)->text()));
    return rows;
}

void ReminderWindow::replaceRows(const std::vector<std::string>& subjects) {
    // The queue keeps the rows already listed in front, so the row the user selected is still
    // at its place after a refill; it stays selected unless it is not the same alert any more.
    const int selected = list_->currentRow();
    const QString selectedSubject = selected >= 0 ? list_->item(selected)->text() : QString();
    filling_ = true;
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const std::string& subject : subjects) appendRow(subject);
    if (selected >= 0 && selected < list_->count() &&
        list_->item(selected)->text() == selectedSubject)
        list_->setCurrentRow(selected);
    filling_ = false;
}

void ReminderWindow::keepPaneOnSelection() {
    const int row = list_->currentRow();
    if (row < 0) return;
    if (row < static_cast<int>(lists_.pending.size())) {
        if (const auto index = table_.find(lists_.pending.rows[row].key)) {
            setPaneText(table_.record(*index).text(Field::Content));
            return;
        }
    }
    // A row without a record (a countdown row) shows what the pane held when it was chosen.
    setPaneText(selectionText_);
}

void ReminderWindow::selectShownRow(int row) {
    if (row < 0 || row >= list_->count() || list_->currentRow() >= 0) return;
    selectQuietly(row);
    selectionText_ = paneText_;
}

void ReminderWindow::appendRow(const std::string& subject) {
    const bool wasFilling = filling_;
    filling_ = true;
    auto* item = new QListWidgetItem(Q(subject));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const int row = list_->count();
    const bool stamped =
        row < static_cast<int>(lists_.pending.size()) && lists_.pending.rows[row].stamp != "0";
    item->setCheckState(stamped ? Qt::Checked : Qt::Unchecked);
    list_->addItem(item);
    filling_ = wasFilling;
}

bool ReminderWindow::rowTicked(int row) const {
    const QListWidgetItem* item = list_->item(row);
    return item && item->checkState() == Qt::Checked;
}

void ReminderWindow::stampRow(int row) {
    if (row < 0 || row >= static_cast<int>(lists_.pending.size())) return;
    lists_.pending.rows[row].stamp =
        rowTicked(row) ? SnoozeStamp(services_.clock.now(), minutes_->value()) : "0";
}

void ReminderWindow::setRowTicked(int row, bool ticked) {
    QListWidgetItem* item = list_->item(row);
    if (!item) return;
    filling_ = true;
    item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    filling_ = false;
    stampRow(row);
}

void ReminderWindow::tickAndStamp(int row) {
    setRowTicked(row, true);
}

void ReminderWindow::onItemChanged(QListWidgetItem* item) {
    if (filling_) return;
    stampRow(list_->row(item));
}

void ReminderWindow::selectQuietly(int row) {
    const QSignalBlocker blocker(list_);
    list_->setCurrentRow(row);
}

void ReminderWindow::onRowChanged(int row) {
    if (row >= 0) handleSelection(row);
}

void ReminderWindow::selectRow(int row) {
    if (row < 0 || row >= list_->count()) return;
    if (list_->currentRow() == row) {
        handleSelection(row);
    } else {
        list_->setCurrentRow(row);  // runs handleSelection through the signal
    }
}

void ReminderWindow::handleSelection(int row) {
    sound_.closeSound();
    if (row >= 0 && row < static_cast<int>(lists_.pending.size())) {
        if (const auto index = table_.find(lists_.pending.rows[row].key))
            setPaneText(table_.record(*index).text(Field::Content));
    }
    selectionText_ = paneText_;
    followFirstLineLink();
}

void ReminderWindow::onMinutesChanged() {
    if (Trim(S(minutes_->text())).empty()) return;
    if (list_->currentRow() >= 0) tickAndStamp(list_->currentRow());
    if (list_->count() == 1) {
        selectQuietly(0);
        tickAndStamp(0);
    }
}

void ReminderWindow::onRowDoubleClicked() {
    if (list_->currentRow() < 0) return;
    if (hooks_.showScheduleList) hooks_.showScheduleList();
    closeAlerts();
}

bool ReminderWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == list_->viewport()) {
            rowAtPress_ = list_->currentRow();
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A right press acts as a left click at the pointer before the menu opens.
            if (mouse->button() == Qt::RightButton) {
                if (QListWidgetItem* item = list_->itemAt(mouse->position().toPoint()))
                    selectRow(list_->row(item));
                return false;
            }
        } else if (watched == pane_->viewport()) {
            sound_.closeSound();
            followFirstLineLink();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- menu ------------------------------------------------------------------------------------

void ReminderWindow::prepareMenu() {
    for (QAction* action :
         {extendAction_, deactivateAction_, pauseAction_, skipNextAction_, deleteAction_})
        action->setEnabled(false);
    menuKey_.clear();
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(lists_.pending.size())) return;
    const std::string key = lists_.pending.rows[row].key;
    if (!table_.locate(key)) return;
    menuKey_ = key;
    const DateValue now = services_.clock.now();
    const bool oneOff = !table_.isPeriodic();
    const bool endsToday =
        table_.date(Field::EndDate) && DateOf(table_.asDate(Field::EndDate, now)) == DateOf(now);
    extendAction_->setEnabled(endsToday && oneOff);
    const std::string& active = table_.text(Field::Active);
    deactivateAction_->setEnabled(active == kActiveOn || active == kActivePaused);
    pauseAction_->setEnabled(zt(table_, key, PauseMode::kCheck, now).possible);
    skipNextAction_->setEnabled(!oneOff);
    deleteAction_->setEnabled(true);
}

void ReminderWindow::waitForScan() {
    while (lists_.scanBusy.set) services_.pumpDelay(300);
    if (hooks_.restartScanTimer) hooks_.restartScanTimer(5000);
}

bool ReminderWindow::storeChange() {
    if (!hooks_.saveSchedule) return true;
    const std::string error = hooks_.saveSchedule();
    if (error.empty()) return true;
    services_.dialogs.information(error, kMessageTitle);
    return false;
}

void ReminderWindow::flashStatus(const QString& text, int ms) {
    showStatus(text);
    services_.pumpDelay(ms);
    status_->hide();
}

void ReminderWindow::showStatus(const QString& text) {
    status_->setText(text);
    status_->show();
}

void ReminderWindow::extendOneDay() {
    const std::string key = menuKey_;
    waitForScan();
    if (key.empty() || !table_.locate(key)) return;
    const DateValue now = services_.clock.now();
    table_.setDate(Field::EndDate, DateOf(table_.asDate(Field::EndDate, now)) + 1);
    table_.post();
    if (storeChange()) flashStatus(QStringLiteral("延长成功"), 1000);
}

void ReminderWindow::skipNext() {
    const std::string key = menuKey_;
    if (key.empty()) return;
    waitForScan();
    const LunarYearList& lunar = hooks_.lunar ? *hooks_.lunar : LunarYearList::BuiltIn();
    const editor::SkipNextResult r =
        editor::SkipNextOccurrence(table_, key, services_.clock.now(), lunar);
    if (!r.day) {
        services_.dialogs.information(r.message, kMessageTitle);
        return;
    }
    if (storeChange())
        flashStatus(Q("已跳过 " + FormatDateSep(*r.day, DateSep()) + " 的这一次"), 2000);
}

void ReminderWindow::deactivate() {
    const std::string key = menuKey_;
    waitForScan();
    if (key.empty() || !table_.locate(key)) return;
    table_.setText(Field::Active, kActiveStopped);
    table_.post();
    if (storeChange()) flashStatus(QStringLiteral("设置成功"), 1000);
}

void ReminderWindow::pauseForPeriod() {
    const std::string key = menuKey_;
    if (key.empty()) return;
    waitForScan();
    const PauseResult result = zt(table_, key, PauseMode::kCarryOut, services_.clock.now());
    if (result.possible && !storeChange()) return;
    if (!result.message.empty()) services_.dialogs.information(result.message, kMessageTitle);
}

void ReminderWindow::deleteRecord() {
    // Located again by the selected row's id; the row itself stays in the list.
    const int row = list_->currentRow();
    if (row < 0 || row >= static_cast<int>(lists_.pending.size())) return;
    const std::string key = lists_.pending.rows[row].key;
    waitForScan();
    if (!table_.locate(key)) return;
    table_.deleteRecord();
    if (storeChange()) flashStatus(QStringLiteral("删除成功"), 1000);
}

// --- rise, snooze, close ----------------------------------------------------------------------

void ReminderWindow::setTimeBar(const std::string& text) {
    timeBar_->setText(Q(text));
}

void ReminderWindow::armRise() {
    riseTimer_->start();
}

bool ReminderWindow::riseArmed() const {
    return riseTimer_->isActive();
}

void ReminderWindow::rise() {
    riseTimer_->stop();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void ReminderWindow::showEvent(QShowEvent* event) {
    status_->hide();
    QDialog::showEvent(event);
}

void ReminderWindow::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void ReminderWindow::paintEvent(QPaintEvent* event) {
    if (!picture_.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(rect(), picture_);
    }
    QDialog::paintEvent(event);
}

void ReminderWindow::snooze() {
    sound_.stop();
    if (list_->count() == 1) {
        selectQuietly(0);
        tickAndStamp(0);
    }
    const int row = list_->currentRow();
    if (row < 0) {
        services_.dialogs.information("请先选择一个提醒！", kMessageTitle);
        return;
    }
    tickAndStamp(row);
    // The rows the user snoozed from. A scan tick may add rows during the wait below; those
    // were never looked at and stay queued for the next tick.
    const int listed = list_->count();
    showStatus(QStringLiteral("再提醒开启"));
    services_.pumpDelay(1000);
    closeRows(listed);
}

void ReminderWindow::closeAlerts() {
    closeRows(-1);
}

void ReminderWindow::answerRow(int row, bool snoozeIt) {
    if (row < 0 || row >= list_->count() || waiting_ || closing_) return;
    if (list_->count() == 1) {
        // Nothing else is waiting: the window's own command, which also closes the window.
        selectQuietly(0);
        setRowTicked(0, snoozeIt);
        if (snoozeIt)
            snooze();
        else
            closeAlerts();
        return;
    }
    waiting_ = true;
    if (lists_.scanBusy.set) {
        flashStatus(QStringLiteral("程序繁忙!"), 600);
        while (lists_.scanBusy.set) services_.pumpDelay(300);
    }
    waiting_ = false;
    // The wait may have let a close run or the list change under us.
    if (row >= list_->count()) return;
    closing_ = true;
    sound_.closeSound();
    setRowTicked(row, snoozeIt);  // stamps the row with the minutes shown
    const bool wasSelected = list_->currentRow() == row;
    HandOverRow(lists_.pending, static_cast<size_t>(row), snoozeIt, lists_.snoozed,
                lists_.reminded);
    {
        const QSignalBlocker blocker(list_);
        delete list_->takeItem(row);
    }
    if (hooks_.saveSize) {
        try {
            hooks_.saveSize();
        } catch (const std::exception& error) {
            services_.dialogs.information(error.what(), kMessageTitle);
        }
    }
    if (hooks_.showRemindedSubjects) hooks_.showRemindedSubjects(lists_.reminded.subjects());
    closing_ = false;
    if (wasSelected || list_->currentRow() < 0) {
        // The pane shows a row that is still there, never the answered one's text.
        selectQuietly(std::min(row, list_->count() - 1));
        keepPaneOnSelection();
    }
    if (snoozeIt) {
        // Said without holding the answer up: another notification may be answered next.
        showStatus(QStringLiteral("再提醒开启"));
        QTimer::singleShot(1000, status_, &QWidget::hide);
    }
}

void ReminderWindow::closeRows(int listedRows) {
    if (waiting_ || closing_) return;  // a close is already under way
    waiting_ = true;
    if (lists_.scanBusy.set) {
        flashStatus(QStringLiteral("程序繁忙!"), 600);
        while (lists_.scanBusy.set) services_.pumpDelay(300);
    }
    waiting_ = false;
    closing_ = true;
    // The rows the user has seen, as they stand now. The save below may let a scan tick run;
    // whatever it queues stays queued for the next tick instead of vanishing unseen.
    const int shown = listedRows < 0 ? list_->count() : std::min(listedRows, list_->count());
    std::vector<bool> ticked;
    for (int i = 0; i < shown; ++i) ticked.push_back(rowTicked(i));

    if (hooks_.restartScanTimer) hooks_.restartScanTimer(5000);
    sound_.closeSound();
    if (hooks_.saveSize) {
        try {
            hooks_.saveSize();
        } catch (const std::exception& error) {
            // The table stays in memory; the next scan tick writes it again.
            services_.dialogs.information(error.what(), kMessageTitle);
        }
    }
    hide();
    // The next rise is a new showing: its text arms a shutdown tag again, even when it is the
    // same text as this time.
    armedTexts_.clear();
    // The pane is emptied with its text: the next reminder without notes must not find the
    // old notes still standing there (setting an empty text would be no change).
    paneText_.clear();
    selectionText_.clear();
    pane_->clear();
    paneChanged();
    HandOverAtClose(lists_.pending, static_cast<size_t>(shown), ticked, lists_.snoozed,
                    lists_.reminded);
    if (hooks_.showRemindedSubjects) hooks_.showRemindedSubjects(lists_.reminded.subjects());
    {
        const QSignalBlocker blocker(list_);
        list_->clear();
    }
    riseTimer_->stop();
    closing_ = false;
}

void ReminderWindow::rearmSnoozed() {
    rearm_.tick(lists_.snoozed, lists_.pending, services_.clock.now());
}

void ReminderWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    closeAlerts();
}

void ReminderWindow::reject() {
    closeAlerts();
}

}  // namespace quillet
