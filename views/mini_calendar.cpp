#include "views/mini_calendar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWindow>
#include <algorithm>

#include "assets/asset_names.h"
#include "commands/list_commands.h"
#include "commands/messages.h"
#include "commands/pause_commands.h"
#include "core/date_text.h"
#include "platform/session_platform.h"
#include "platform/window_place.h"
#include "views/page_widgets.h"
#include "views/record_list.h"

namespace quillet::views {

namespace {

QPixmap HeaderPicture() {
    const QPixmap installed(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                            QLatin1String(assets::kPictureFolder) + QLatin1Char('/') +
                            QLatin1String(assets::kMiniCalendarHeaderPicture));
    if (!installed.isNull()) return installed;
    QPixmap plain(175, 166);
    plain.fill(QColor(16, 18, 26));
    return plain;
}

ScreenRect Rect(const QRect& r) {
    return ScreenRect{r.x(), r.y(), r.width(), r.height()};
}

// A list line: black, the text in grey and then again in its priority colour; a selected
// line on a blue that reads on the black, in a lighter frame. Lines are as high as the font's.
class LineDelegate : public QStyledItemDelegate {
  public:
    LineDelegate(const int& lineHeight, QObject* parent)
        : QStyledItemDelegate(parent), lineHeight_(lineHeight) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data(Qt::DisplayRole).toString();
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        painter->save();
        painter->fillRect(option.rect, selected ? ToQColor(kMiniLineSelected) : QColor(Qt::black));
        if (selected) {
            painter->setPen(ToQColor(kMiniLineSelectedFrame));
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->setFont(option.font);
        painter->setPen(ToQColor(MiniLineColour(T(text))));
        painter->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          text);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), lineHeight_);
    }

  private:
    const int& lineHeight_;
};

struct HeaderSpec {
    const char* name;
    int top, height, pixels;
    bool embossed;
};
constexpr std::array<HeaderSpec, 5> kHeader = {{
    {"SpeedButton1", 5, 33, 19, false},    // year and month
    {"SpeedButton2", 38, 50, 35, true},    // day, shown disabled
    {"SpeedButton3", 88, 25, 14, false},   // lunar line
    {"SpeedButton4", 113, 24, 14, false},  // weekday line
    {"SpeedButton5", 136, 24, 16, false},  // clock
}};

}  // namespace

// ---------------------------------------------------------------------------------------

HeaderLine::HeaderLine(const char* name, int top, int height, int pixelSize, bool embossed,
                       QWidget* parent)
    : QWidget(parent), embossed_(embossed) {
    setObjectName(QLatin1String(name));
    setGeometry(0, top, kMiniCalendarWidth, height);
    setFont(PageFont(pixelSize));
    // A press on a header line is a press on the window: it starts the move.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setEnabled(!embossed);
}

void HeaderLine::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void HeaderLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    if (embossed_) {
        // The disabled look: a light edge below and to the right of grey text.
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(rect().translated(1, 1), Qt::AlignCenter, text_);
        p.setPen(QColor(128, 128, 128));
    } else {
        p.setPen(Qt::white);
    }
    p.drawText(rect(), Qt::AlignCenter, text_);
}

// ---------------------------------------------------------------------------------------

MiniCalendar::MiniCalendar(MiniCalendarLinks links, Settings& settings, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), settings_(settings) {
    setObjectName(QStringLiteral("MiniCalendar"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowOpacity(180.0 / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    placesItself_ = links_.placesItself.value_or(WindowsPlaceThemselves());
    picture_ = HeaderPicture();
    build();

    refresh_.setSingleShot(true);
    refresh_.setInterval(100);
    connect(&refresh_, &QTimer::timeout, this, [this] { refresh(); });
    connect(&clock_, &QTimer::timeout, this, [this] { clockTick(); });
    settle_.setSingleShot(true);
    settle_.setInterval(300);
    connect(&settle_, &QTimer::timeout, this, [this] { checkRealPlace(); });

    // A screen that goes away, or a smaller resolution, must not leave the window off screen.
    auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { screensChanged(); });
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    // Removed screens are still listed while the signal runs: look once it is gone.
    connect(qApp, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, [this] { screensChanged(); }); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { screensChanged(); });

    where_ = QRect(0, 0, kWidth, ChangheHeight(1));
    sizeForLines(1);
}

MiniCalendar::~MiniCalendar() {
    if (hooked_) qApp->removeEventFilter(this);
}

void MiniCalendar::build() {
    for (size_t i = 0; i < kHeader.size(); ++i) {
        const HeaderSpec& h = kHeader[i];
        header_[i] = new HeaderLine(h.name, h.top, h.height, h.pixels, h.embossed, this);
    }
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("ListBox1"));
    list_->setAccessibleName(QStringLiteral("小日历当天的日程"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines beyond what the screen's height leaves room for are reached by scrolling.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformItemSizes(true);
    list_->setFont(PageFont(14));
    lineHeight_ = MiniLineHeight(QFontMetrics(list_->font()).height());
    list_->setItemDelegate(new LineDelegate(lineHeight_, list_));
    QPalette pal = list_->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    list_->setPalette(pal);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    pause_ = menu_->addAction(QStringLiteral("暂停 下周期再提醒"), this,
                              [this] { pauseSelected(false); });
    resume_ = menu_->addAction(QStringLiteral("恢复 此周期的提醒"), this,
                               [this] { pauseSelected(true); });
    menu_->addAction(QStringLiteral("显示台历"), this, [this] { showDeskCalendar(); });
    menu_->addAction(QStringLiteral("修改日程"), this, [this] { modifySelected(); });
    menu_->addAction(QStringLiteral("添加今天日程"), this, [this] { addToday(); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("删除 日程"), this, [this] { deleteSelected(); });
    occurrences_ = new OccurrenceActions(
        menu_, links_.view,
        [this]() -> std::optional<editor::OccurrenceRef> {
            const auto row = records_ ? records_->selection().focus() : std::nullopt;
            if (!row || *row >= keys_.size() || *row >= days_.size()) return std::nullopt;
            return editor::OccurrenceRef{keys_[*row], days_[*row]};
        },
        [this] {
            requestRefresh(100);
            if (links_.rebuildViews) links_.rebuildViews();
        });
    records_ = new RecordList(list_, menu_,
                              {.open = [this](size_t) { showDeskCalendar(); },
                               .remove = [this] { deleteSelected(); },
                               .prepareMenu = [this] { prepareMenu(); }});
}

QStringList MiniCalendar::header() const {
    QStringList lines;
    for (int i = 0; i < 4; ++i) lines << header_[i]->text();
    return lines;
}

QStringList MiniCalendar::records() const {
    QStringList lines;
    for (int i = 0; i < list_->count(); ++i) lines << list_->item(i)->text();
    return lines;
}

void MiniCalendar::setContent(const DayPreview& header, const std::vector<std::string>& lines) {
    header_[0]->setText(Q(header.title));
    // 休 or 班 after the day.
    header_[1]->setText(
        Q(header.mark.empty() ? header.dayLine : header.dayLine + "  " + header.mark));
    header_[2]->setText(Q(header.lunarLine));
    header_[3]->setText(Q(header.weekdayLine));
    lines_ = lines;
    list_->clear();
    for (const std::string& line : lines_) list_->addItem(Q(line));
}

// ---------------------------------------------------------------------------------------
// Size and place

void MiniCalendar::sizeForLines(int lines, int maxHeight) {
    int h = MiniCalendarHeight(lines, lineHeight_);
    // Never taller than the screen: what does not fit is scrolled to.
    const int screenHeight = availableArea().height;
    if (maxHeight <= 0 || (screenHeight > 0 && screenHeight < maxHeight)) maxHeight = screenHeight;
    if (maxHeight > 0 && h > maxHeight) h = std::max(maxHeight, ChangheHeight(0));
    // A window out of sight stays out of sight at its new height.
    const int old = where_.height();
    const bool docked = where_.top() == DockedTop(screenTop_, old);
    const bool hidden = where_.top() == HiddenTop(screenTop_, old);
    where_.setHeight(h);
    if (docked) where_.moveTop(DockedTop(screenTop_, h));
    if (hidden) where_.moveTop(HiddenTop(screenTop_, h));
    list_->setGeometry(0, kMiniCalendarListTop, kWidth, h - kMiniCalendarListTop);
    apply();
}

void MiniCalendar::moveTo(int left, int top) {
    where_.moveTo(left, top);
    apply();
}

bool MiniCalendar::isTuckedAway() const {
    return where_.top() < screenTop_ &&
           where_.top() + where_.height() <= screenTop_ + kMiniCalendarStrip;
}

void MiniCalendar::apply() {
    applying_ = true;
    const bool tucked = placesItself_ && isTuckedAway();
    const bool refused = tucked && managerRefuses_;
    const int visibleRows = where_.top() + where_.height() - screenTop_;
    if (refused && visibleRows <= 0) {
        // Wholly out of sight where the manager keeps windows on the screen: unmapped.
        shrunk_ = false;
        if (isVisible()) hide();
    } else if (refused) {
        // Only the strip shows: the window is the strip, at the top edge.
        shrunk_ = true;
        setFixedSize(kWidth, visibleRows);
        clearMask();
        move(where_.left(), screenTop_);
        if (shown_ && !isVisible()) show();
        update();
    } else {
        shrunk_ = false;
        setFixedSize(where_.size());
        QPainterPath path;
        // The rounded region from (1, 1) to (width, height), corner ellipses 7 x 7.
        path.addRoundedRect(QRectF(1, 1, where_.width() - 1, where_.height() - 1), 3.5, 3.5);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
        if (placesItself_) move(where_.topLeft());
        const bool wanted = placesItself_ || settings_.alwaysShowCalendar;
        if (shown_ && wanted && !isVisible()) show();
        if (shown_ && !wanted && isVisible()) hide();
        update();
    }
    applying_ = false;
    // The manager answers a move in its own time: the real place is looked at then.
    if (tucked && !managerRefuses_ && isVisible()) settle_.start();
}

void MiniCalendar::checkRealPlace() {
    if (!placesItself_ || managerRefuses_ || !isTuckedAway() || !isVisible()) return;
    const std::optional<QRect> real =
        links_.realGeometry ? links_.realGeometry(*this) : RealWindowGeometry(*this);
    if (!real || real->top() == where_.top()) return;
    if (std::abs(real->left() - where_.left()) > 20) {
        // Neither the height nor the side taken: the manager puts windows where it likes
        // (weston's XWayland). An ordinary window the user places, as on Wayland itself.
        placesItself_ = false;
        apply();
        sayOnceWhyNormalWindow(kNoPlaceByManagerMessage);
        return;
    }
    // Pulled back into view (openbox keeps a strip of 23 pixels or more): from now on this
    // window hides the other way.
    managerRefuses_ = true;
    apply();
}

std::vector<ScreenRect> MiniCalendar::screens() const {
    if (links_.screens) return links_.screens();
    std::vector<ScreenRect> out;
    for (QScreen* screen : QGuiApplication::screens()) out.push_back(Rect(screen->geometry()));
    return out;
}

size_t MiniCalendar::primaryScreen() const {
    if (links_.primaryScreen) return links_.primaryScreen();
    const QList<QScreen*> all = QGuiApplication::screens();
    const qsizetype i = all.indexOf(QGuiApplication::primaryScreen());
    return i < 0 ? 0 : static_cast<size_t>(i);
}

void MiniCalendar::placeWindow(bool toggled, bool show) {
    if (!toggled) sizeForLines(1);
    const Placement p =
        PlaceMiniCalendar(toggled, settings_.alwaysShowCalendar, screens(), primaryScreen(), kWidth,
                          where_.height(), settings_.calendarTop, settings_.calendarLeft);
    if (!show) return;
    screenTop_ = p.screen.top;
    shown_ = true;
    if (!placesItself_) {
        apply();
        if (settings_.alwaysShowCalendar) sayOnceWhyNormalWindow(kNoEdgeOnWaylandMessage);
        return;
    }
    if (p.showAtTwo) {
        // Seen for a moment, then tucked away above the edge.
        moveTo(p.left, p.screen.top + 2);
        links_.view.env.pumpDelay(600);
    }
    moveTo(p.left, p.top);
}

void MiniCalendar::screensChanged() {
    if (!shown_ || !placesItself_) return;
    const std::vector<ScreenRect> all = screens();
    if (all.empty()) return;
    // The remembered place is corrected as a toggle of the option would.
    PlaceMiniCalendar(true, settings_.alwaysShowCalendar, all, primaryScreen(), kWidth,
                      where_.height(), settings_.calendarTop, settings_.calendarLeft);
    const std::optional<ScreenPoint> to = KeepOnScreens(Rect(where_), all, primaryScreen());
    const std::optional<ScreenRect> on =
        ScreenForLeft(all, to ? to->x : where_.left(), where_.width());
    const int top = on ? on->top : all[std::min(primaryScreen(), all.size() - 1)].top;
    if (top != screenTop_) {
        // Out of sight on the old edge is out of sight on the new one.
        const bool docked = where_.top() == DockedTop(screenTop_, where_.height());
        const bool hidden = where_.top() == HiddenTop(screenTop_, where_.height());
        screenTop_ = top;
        if (docked || hidden) {
            moveTo(to ? to->x : where_.left(),
                   docked ? DockedTop(top, where_.height()) : HiddenTop(top, where_.height()));
            return;
        }
    }
    if (to) moveTo(to->x, to->y);
}

ScreenRect MiniCalendar::availableArea() const {
    if (links_.availableArea) return links_.availableArea();
    // The screen of the main window (where the hover docks), else the primary one.
    QScreen* screen = nullptr;
    if (links_.mainWindowFrame)
        screen = QGuiApplication::screenAt(links_.mainWindowFrame().center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? Rect(screen->availableGeometry()) : ScreenRect{};
}

void MiniCalendar::rememberPosition() {
    if (!placesItself_ || !links_.mainWindowFrame) return;
    if (RemembersMiniCalendarPlace(settings_.alwaysShowCalendar, Rect(where_),
                                   Rect(links_.mainWindowFrame()), dockedByHover_)) {
        settings_.calendarTop = where_.top();
        settings_.calendarLeft = where_.left();
    }
}

void MiniCalendar::sayOnceWhyNormalWindow(const char* why) {
    if (toldWhyNormal_) return;
    toldWhyNormal_ = true;
    editor::Inform(links_.view.env.dialogs(), why);
}

// ---------------------------------------------------------------------------------------
// Refresh, preview, clock, message hook

void MiniCalendar::requestRefresh(int ms) {
    refresh_.start(ms);
}

void MiniCalendar::refresh() {
    refresh_.stop();
    rememberPosition();
    if (!settings_.alwaysShowCalendar) {
        dockedByHover_ = false;
        moveTo(where_.left(), HiddenTop(screenTop_, where_.height()));
        return;
    }
    links_.view.waitAndPushScan();
    const editor::EditorEnvironment& env = links_.view.env;
    const MiniCalendarContent content = TodayContent(env.table, SharedCompiledSchedule(), env.lunar,
                                                     env.clock().now(), settings_.agenda);
    keys_ = content.list.keys;
    days_ = content.list.days;
    setContent(content.header, content.list.subjects);
    sizeForLines(static_cast<int>(lines_.size()));
    // Docked beside the main window by a day preview (on either side): back to the
    // remembered place.
    if (placesItself_ && links_.mainWindowFrame) {
        const QRect main = links_.mainWindowFrame();
        if (dockedByHover_ || (where_.top() > main.top() && where_.left() < main.left()))
            moveTo(settings_.calendarLeft.value_or(where_.left()), settings_.calendarTop);
    }
    dockedByHover_ = false;
}

void MiniCalendar::previewDay(const DayPreview& preview) {
    rememberPosition();
    // The lines are another day's: the list commands find no record behind them.
    keys_.clear();
    days_.clear();
    setContent(preview, preview.subjects);
    // As tall as the day's lines need, up to the screen's height.
    const ScreenRect area = availableArea();
    sizeForLines(static_cast<int>(lines_.size()),
                 PreviewHeight(MiniCalendarHeight(static_cast<int>(lines_.size()), lineHeight_),
                               area.height));
    if (!placesItself_ || !links_.mainWindowFrame) return;
    const ScreenRect docked =
        DockBesideMainWindow(Rect(links_.mainWindowFrame()), where_.width(), where_.height(), area);
    dockedByHover_ = true;
    moveTo(docked.left, docked.top);
}

void MiniCalendar::clockTick() {
    if (clock_.interval() != 1000) clock_.setInterval(1000);
    rememberPosition();
    header_[4]->setText(Q(FormatTimeText(links_.view.env.clock().now())));
    checkRealPlace();
    messageStep(QCursor::pos());
    // Re-asserted once a second, never over a menu that is open.
    if (placesItself_ && isVisible() && !QApplication::activePopupWidget() && !isActiveWindow())
        raiseBelowOthers();
}

void MiniCalendar::raiseBelowOthers() {
    raise();
    // The reminder window stays above: a mini calendar moved over it must not cover its
    // buttons.
    if (!links_.windowsAbove) return;
    for (QWidget* w : links_.windowsAbove())
        if (w && w->isVisible()) w->raise();
}

void MiniCalendar::messageStep(const QPoint& cursor) {
    if (inStep_) return;
    inStep_ = true;
    if (placesItself_ && shown_) {
        const HideStep step =
            AutoHideStep(settings_.alwaysShowCalendar, Rect(where_), {cursor.x(), cursor.y()},
                         settings_.calendarLeft.value_or(where_.left()), screenTop_);
        if (step.kind == HideStep::Move) {
            moveTo(step.left, step.top);
        } else if (step.kind == HideStep::Drop) {
            moveTo(step.left, step.top);
            raise();
            activateWindow();
            raiseBelowOthers();
            requestRefresh(100);
        }
    }
    const bool overGrid = links_.overMonthGrid && links_.overMonthGrid(cursor);
    if (const std::optional<int> ms = RefreshRestart(overGrid, refresh_.interval()))
        refresh_.start(*ms);
    inStep_ = false;
}

bool MiniCalendar::eventFilter(QObject* watched, QEvent* event) {
    // The message hook: every pointer message of the application, once per window.
    if (hooked_ && watched->isWindowType()) {
        switch (event->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::Enter:
            case QEvent::Leave:
            case QEvent::Wheel:
                messageStep(QCursor::pos());
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MiniCalendar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (hooked_) return;
    hooked_ = true;
    qApp->installEventFilter(this);
    refresh_.start();
    clock_.start(2000);
}

void MiniCalendar::closeEvent(QCloseEvent* event) {
    refresh_.stop();
    clock_.stop();
    settle_.stop();
    if (hooked_) qApp->removeEventFilter(this);
    hooked_ = false;
    shown_ = false;
    QWidget::closeEvent(event);
}

void MiniCalendar::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The user moved the window (a drag through the window manager). The manager's answer to
    // a place above the screen is not a new place: what was asked stays what is meant.
    if (applying_ || shrunk_ || !placesItself_ || !isVisible() || isTuckedAway()) return;
    if (event->pos() == where_.topLeft()) return;
    where_.moveTopLeft(event->pos());
    dockedByHover_ = false;  // the user's place now
}

void MiniCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!shrunk_) p.drawPixmap(QRect(0, 0, width(), 166), picture_);
}

void MiniCalendar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || event->position().y() >= kMiniCalendarListTop) {
        QWidget::mousePressEvent(event);
        return;
    }
    // As if the title bar had been grabbed.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragFrom_ = event->globalPosition().toPoint() - where_.topLeft();
}

void MiniCalendar::mouseMoveEvent(QMouseEvent* event) {
    if (dragFrom_ && event->buttons().testFlag(Qt::LeftButton)) {
        const QPoint to = event->globalPosition().toPoint() - *dragFrom_;
        dockedByHover_ = false;
        moveTo(to.x(), to.y());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void MiniCalendar::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------------------------------
// The list menu

std::string MiniCalendar::selectedKey() const {
    return records_->selection().focusKey(keys_);
}

void MiniCalendar::prepareMenu() {
    if (occurrences_) occurrences_->prepare();
    editor::EditorEnvironment& env = links_.view.env;
    const MiniMenuEnabling e =
        MiniMenuEnablingFor(selectedKey(), [&env](const std::string& key, bool resume) {
            return resume ? editor::ResumeRecordPeriod(env, key, false)
                          : editor::PauseRecordPeriod(env, key, false);
        });
    pause_->setEnabled(e.pause);
    resume_->setEnabled(e.resume);
}

void MiniCalendar::pauseSelected(bool resume) {
    const std::string key = selectedKey();
    if (key.empty()) return;
    editor::EditorEnvironment& env = links_.view.env;
    const bool done = resume ? editor::ResumeRecordPeriod(env, key, true)
                             : editor::PauseRecordPeriod(env, key, true);
    if (!done) return;
    requestRefresh(100);
    if (links_.rebuildViews) links_.rebuildViews();
}

void MiniCalendar::showDeskCalendar() {
    if (links_.openDeskCalendarAt) links_.openDeskCalendarAt(DateOf(links_.view.env.clock().now()));
}

void MiniCalendar::modifySelected() {
    links_.view.waitAndPushScan();
    const std::optional<size_t> row = records_->selection().focus();
    if (!row || *row >= keys_.size()) return;
    if (!links_.view.env.table.find(keys_[*row])) return;
    editor::EditorCommands* editor =
        links_.view.editorCommands ? links_.view.editorCommands() : nullptr;
    if (links_.showMainWindowOnEditor) links_.showMainWindowOnEditor();
    if (editor) editor::OpenDayAgendaRow(links_.view.env, *editor, keys_, *row);
    // This window, then the main window in front.
    raise();
    if (links_.showMainWindowOnEditor) links_.showMainWindowOnEditor();
}

void MiniCalendar::addToday() {
    if (links_.showMainWindowOnEditor) links_.showMainWindowOnEditor();
    editor::EditorCommands* editor =
        links_.view.editorCommands ? links_.view.editorCommands() : nullptr;
    if (editor) editor->prepareForTodayLater(60);
}

void MiniCalendar::deleteSelected() {
    const std::vector<size_t> rows = records_->selection().rows();
    if (rows.empty()) return;
    // No question: the keys decide, a record deleted elsewhere meanwhile is skipped.
    editor::DeleteDayAgendaRows(links_.view.env, keys_, rows);
    requestRefresh(100);
    if (links_.rebuildViews) links_.rebuildViews();
}

}  // namespace quillet::views
