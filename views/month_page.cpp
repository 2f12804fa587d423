#include "views/month_page.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

#include "commands/list_commands.h"
#include "commands/messages.h"
#include "commands/pause_commands.h"
#include "core/helpers.h"
#include "views/page_widgets.h"
#include "views/record_list.h"

namespace quillet::views {

namespace {

// Button geometry: rows of eight 60 x 54 buttons side by side (the last row 53 high), none
// over another, so that a raised button's frame and its dot are never under a neighbour.
constexpr int kLefts[8] = {1, 61, 121, 181, 241, 301, 361, 421};
constexpr int kTops[4] = {3, 57, 111, 165};
constexpr int kGridWidth = 481;
constexpr int kGridHeight = 219;

// Lays its widgets out in a row, and on further rows when the width is short, so that the side
// panel never needs more width than the page leaves it beside the day grid.
class FlowLayout : public QLayout {
  public:
    explicit FlowLayout(QWidget* parent = nullptr) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(4);
    }
    ~FlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override {
        return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        QSize s;
        for (QLayoutItem* item : items_) {
            s.rwidth() += item->sizeHint().width() + spacing();
            s.setHeight(std::max(s.height(), item->sizeHint().height()));
        }
        return s;
    }
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : items_) s = s.expandedTo(item->minimumSize());
        return s;
    }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        place(r, true);
    }

  private:
    int place(const QRect& r, bool apply) const {
        int x = r.x(), y = r.y(), line = 0;
        for (QLayoutItem* item : items_) {
            const QSize s = item->sizeHint();
            if (x > r.x() && x + s.width() > r.right() + 1) {
                x = r.x();
                y += line + spacing();
                line = 0;
            }
            if (apply) item->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + spacing();
            line = std::max(line, s.height());
        }
        return y + line - r.y();
    }
    QList<QLayoutItem*> items_;
};

// The record list shows whole rows only: the height a row does not fill stays empty below
// the last one instead of showing half a row.
class WholeRowList : public QListWidget {
  public:
    using QListWidget::QListWidget;
    int rowHeight() const { return QFontMetrics(font()).height() + 2; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QListWidget::resizeEvent(event);
        fitRows();
    }
    void updateGeometries() override {
        QListWidget::updateGeometries();
        fitRows();
    }

  private:
    void fitRows() {
        if (fitting_) return;
        fitting_ = true;
        int room = contentsRect().height();
        if (horizontalScrollBar()->isVisible()) room -= horizontalScrollBar()->height();
        const int spare = room > rowHeight() ? room % rowHeight() : 0;
        if (viewportMargins().bottom() != spare) setViewportMargins(0, 0, 0, spare);
        fitting_ = false;
    }
    bool fitting_ = false;
};

// The decorative picture behind the day grid and the side panel: a quiet wash of our own.
class PicturePanel : public QWidget {
  public:
    PicturePanel(QColor top, QColor bottom, QWidget* parent = nullptr)
        : QWidget(parent), top_(top), bottom_(bottom) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient g(0, 0, width() * 0.3, height());
        g.setColorAt(0, top_);
        g.setColorAt(1, bottom_);
        p.fillRect(rect(), g);
        p.setPen(QColor(255, 255, 255, 70));
        for (int x = -height(); x < width(); x += 18) p.drawLine(x, height(), x + height(), 0);
    }

  private:
    QColor top_, bottom_;
};

// ListBox2 draws every row itself: white, the record's priority colour, grey when selected.
class RecordRowDelegate : public QStyledItemDelegate {
  public:
    RecordRowDelegate(const MonthPageModel& model, const ScheduleTable& table, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), table_(table) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QString text = index.data().toString();
        const QRect r = option.rect;
        const auto row = static_cast<size_t>(index.row());
        const size_t rows = static_cast<size_t>(index.model()->rowCount());
        const QColor colour = ToQColor(RowColour(table_, model_.listKeys(), rows, row, T(text)));
        p->save();
        p->fillRect(r, (option.state & QStyle::State_Selected) ? QColor(200, 200, 200) : Qt::white);
        p->setFont(option.font);
        p->setPen(colour);
        p->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // As high as the font's lines (a CJK line is taller than the design's 12 pixels).
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     QFontMetrics(option.font).height() + 2);
    }

  private:
    const MonthPageModel& model_;
    const ScheduleTable& table_;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Day buttons

DayButton::DayButton(int day, QWidget* parent) : QToolButton(parent), day_(day) {
    setObjectName(Q(DayButtonName(day)));
    setAutoRaise(true);
    setFont(PageFont(14));
    look_.lines[0] = std::to_string(day) + "号";
    setText(Q(look_.lines[0]));
}

void DayButton::setLook(const DayButtonLook& look) {
    look_ = look;
    setEnabled(look.enabled);
    QString caption;
    if (look.enabled)
        caption = Q(look.lines[0]) + '\n' + Q(look.lines[1]) + '\n' + Q(look.lines[2]);
    setText(caption);
    setToolTip(Q(look.holiday));
    update();
}

void DayButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    if (!isEnabled()) return;
    p.setFont(font());
    p.setPen(ToQColor(look_.text));
    // Three lines of 16 pixels, whatever line spacing the face has, so they fit the button.
    constexpr int kLine = 16;
    const int top = (height() - 3 * kLine) / 2;
    for (int i = 0; i < 3; ++i)
        p.drawText(QRect(0, top + i * kLine, width(), kLine), Qt::AlignCenter, Q(look_.lines[i]));
    // 休 or 班 in the upper left corner.
    if (!look_.mark.empty()) {
        QFont markFont = font();
        markFont.setPixelSize(12);
        markFont.setBold(true);
        p.setFont(markFont);
        p.setPen(ToQColor(look_.markColour));
        p.drawText(QRect(3, 2, 16, 16), Qt::AlignLeft | Qt::AlignTop, Q(look_.mark));
    }
    // The dot in the lower right corner, clear of the centred lines.
    if (look_.dot != DayDot::None) p.drawPixmap(width() - 16, height() - 16, DotPicture(look_.dot));
}

void DayButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    emit entered(day_);
}

void DayButton::mouseReleaseEvent(QMouseEvent* event) {
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        emit rightReleased(day_, event->globalPosition().toPoint());
}

// ---------------------------------------------------------------------------------------
// The page

MonthPage::MonthPage(ViewLinks links, FilterBoxSettings& boxes, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), boxes_(boxes) {
    setObjectName(QStringLiteral("monthPage"));
    buildTimer_.setObjectName(QStringLiteral("monthBuildTimer"));
    buildTimer_.setSingleShot(true);
    buildTimer_.setInterval(100);
    model_.setDate(links_.env.clock().now());
    build();
    wire();
    applyFilterBoxes();
    dateButton_->setText(Q(model_.dateText()));
}

void MonthPage::build() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);

    auto* grid = new PicturePanel(QColor(236, 242, 255), QColor(196, 214, 244));
    grid->setObjectName(QStringLiteral("Image2"));
    grid->setFixedSize(kGridWidth, kGridHeight + 30);
    for (int day = 1; day <= kDayButtons; ++day) {
        auto* b = new DayButton(day, grid);
        const int r = (day - 1) / 8, c = (day - 1) % 8;
        b->setGeometry(kLefts[c], kTops[r], 60, r == 3 ? 53 : 54);
        buttons_[day - 1] = b;
    }
    auto* desk = new QToolButton(grid);
    desk->setObjectName(QStringLiteral("deskCalendarButton"));
    desk->setText(QStringLiteral("台 历"));
    desk->setToolTip(QStringLiteral("打开 台历"));
    desk->setGeometry(kLefts[7], kTops[3], 60, 26);
    auto* chart = new QToolButton(grid);
    chart->setObjectName(QStringLiteral("monthChartButton"));
    chart->setText(QStringLiteral("分 布"));
    chart->setGeometry(kLefts[7], kTops[3] + 27, 60, 26);
    connect(desk, &QToolButton::clicked, this, [this] {
        if (links_.openDeskCalendar) links_.openDeskCalendar();
    });
    connect(chart, &QToolButton::clicked, this, [this] {
        if (links_.openMonthChart) links_.openMonthChart();
    });
    row->addWidget(grid, 0, Qt::AlignTop);

    auto* side = new PicturePanel(QColor(250, 246, 236), QColor(232, 222, 200));
    side->setObjectName(QStringLiteral("Image3"));
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);

    auto* dateRow = new QHBoxLayout;
    dateButton_ = FlatButton("SpeedButton23", QString());
    SetTextColour(dateButton_, Qt::red);
    dateButton_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A click goes back to today and opens the calendar there.
    picker_ = new DatePopupButton("DateTimePicker4", QStringLiteral("单击回到本月"));
    picker_->setAccessibleName(QStringLiteral("回到本月"));
    connect(picker_, &DatePopupButton::opening, this, [this] {
        goToToday();
        picker_->setDate(ToQDate(model_.date()));
    });
    connect(picker_, &DatePopupButton::picked, this,
            [this](const QDate& d) { showDate(FromQDate(d)); });
    dateRow->addWidget(dateButton_, 1);
    dateRow->addWidget(picker_);
    column->addLayout(dateRow);

    auto* navRow = new QHBoxLayout;
    back_ = FlatButton("SpeedButton15", QStringLiteral("<<月"));
    forward_ = FlatButton("SpeedButton14", QStringLiteral("月>>"));
    today_ = FlatButton("SpeedButton31", QStringLiteral("今天"));
    SetTextColour(back_, Qt::red);
    SetTextColour(forward_, Qt::red);
    navRow->addWidget(back_);
    navRow->addWidget(today_);
    navRow->addWidget(forward_);
    column->addLayout(navRow);

    auto* boxRow = new FlowLayout;
    periodic_ = new QCheckBox(QStringLiteral("多日循环"));
    periodic_->setObjectName(QStringLiteral("CheckBox8"));
    periodic_->setToolTip(QStringLiteral("包含周期(年月周)"));
    daily_ = new QCheckBox(QStringLiteral("单日"));
    daily_->setObjectName(QStringLiteral("CheckBox10"));
    daily_->setToolTip(QStringLiteral("包含周期(日)"));
    stopped_ = new QCheckBox(QStringLiteral("未激活"));
    stopped_->setObjectName(QStringLiteral("CheckBox7"));
    stopped_->setToolTip(QStringLiteral("包含未激活的日程"));
    boxRow->addWidget(periodic_);
    boxRow->addWidget(daily_);
    boxRow->addWidget(stopped_);
    column->addLayout(boxRow);

    list_ = new WholeRowList;
    list_->setObjectName(QStringLiteral("ListBox2"));
    list_->setAccessibleName(QStringLiteral("月历所选日的日程"));
    list_->setToolTip(QStringLiteral("双击显示内容"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setFont(PageFont(12));
    list_->setUniformItemSizes(true);
    list_->setItemDelegate(new RecordRowDelegate(model_, links_.env.table, list_));
    column->addWidget(list_, 3);

    memo_ = new QPlainTextEdit;
    memo_->setObjectName(QStringLiteral("Memo6"));
    memo_->setAccessibleName(QStringLiteral("月历所选日程的内容"));
    memo_->setTabChangesFocus(true);
    memo_->setReadOnly(true);
    column->addWidget(memo_, 2);
    // The side panel takes what the fixed grid leaves (its boxes wrap when that is little).
    side->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    side->setMinimumWidth(140);
    row->addWidget(side, 1);

    dayMenu_ = new QMenu(this);
    dayMenu_->setObjectName(QStringLiteral("PopupMenu4"));
    dayMenu_->addAction(QStringLiteral("添加当日 日程提醒"), this,
                        [this] { quickAdd(editor::QuickAdd::Day); });
    dayMenu_->addAction(QStringLiteral("添加日程提醒(提前 3天)"), this,
                        [this] { quickAdd(editor::QuickAdd::DayEarly); });
    dayMenu_->addSeparator();
    dayMenu_->addAction(QStringLiteral("添加(农历)每年 当日 日程"), this,
                        [this] { quickAdd(editor::QuickAdd::LunarYearly); });
    dayMenu_->addAction(QStringLiteral("添加(农历)每年日程 (提前 3天)"), this,
                        [this] { quickAdd(editor::QuickAdd::LunarYearlyEarly); });
    dayMenu_->addSeparator();
    dayMenu_->addAction(QStringLiteral("跳到农历的这个日期"), this, [this] { lunarJump(); });

    recordMenu_ = new QMenu(this);
    recordMenu_->setObjectName(QStringLiteral("PopupMenu8"));
    pauseAction_ = recordMenu_->addAction(QStringLiteral("暂停 下周期再提醒"), this,
                                          [this] { pauseFocused(false); });
    resumeAction_ = recordMenu_->addAction(QStringLiteral("恢复 此周期的提醒"), this,
                                           [this] { pauseFocused(true); });
    modifyAction_ =
        recordMenu_->addAction(QStringLiteral("修改这个 日程"), this, [this] { openSelected(); });
    recordMenu_->addSeparator();
    deleteAction_ =
        recordMenu_->addAction(QStringLiteral("删除 (del键 )"), this, [this] { deleteSelected(); });
    occurrences_ = new OccurrenceActions(
        recordMenu_, links_, [this] { return focusedOccurrence(); },
        [this] {
            changeRequest();
            if (links_.tableChanged) links_.tableChanged();
        });
    records_ = new RecordList(list_, recordMenu_,
                              {.open = [this](size_t) { openSelected(); },
                               .remove = [this] { deleteSelected(); },
                               .prepareMenu = [this] { prepareRecordMenu(); }});

    dateMenu_ = new QMenu(this);
    dateMenu_->setObjectName(QStringLiteral("PopupMenu9"));
    dateMenu_->addAction(QStringLiteral("跳到农历的这个日期"), this, [this] { lunarJump(); });
}

void MonthPage::wire() {
    connect(&buildTimer_, &QTimer::timeout, this, [this] {
        // A page nobody can see (another tab, the main window in the tray) is built when it
        // is shown: a build queries every day of the month, at 100,000 records a pause of
        // its own at each activation of the main window.
        if (!isVisible()) {
            buildWhenShown_ = true;
            return;
        }
        buildNow();
    });
    for (DayButton* b : buttons_) {
        connect(b, &QToolButton::clicked, this, [this, b] { clickDay(b->day()); });
        connect(b, &DayButton::entered, this, [this](int day) { hoverDay(day); });
        connect(b, &DayButton::rightReleased, this,
                [this](int day, const QPoint& at) { openDayMenu(day, at); });
    }
    connect(dateButton_, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(dateButton_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { dateMenu_->popup(dateButton_->mapToGlobal(pos)); });
    connect(back_, &QToolButton::clicked, this, [this] { stepMonth(-1); });
    connect(forward_, &QToolButton::clicked, this, [this] { stepMonth(1); });
    connect(today_, &QToolButton::clicked, this, [this] { goToToday(); });
    for (QCheckBox* box : {periodic_, daily_, stopped_})
        connect(box, &QCheckBox::clicked, this, [this] { boxClicked(); });
    connect(list_, &QListWidget::clicked, this,
            [this](const QModelIndex& index) { rowClicked(index.row()); });
}

void MonthPage::applyFilterBoxes() {
    periodic_->setChecked(boxes_.periodic);
    daily_->setChecked(boxes_.daily);
    stopped_->setChecked(boxes_.stopped);
}

void MonthPage::boxClicked() {
    boxes_.periodic = periodic_->isChecked();
    boxes_.daily = daily_->isChecked();
    boxes_.stopped = stopped_->isChecked();
    changeRequest();
}

void MonthPage::setDate(DateValue date) {
    model_.setDate(date);
}

void MonthPage::showDate(DateValue date) {
    model_.setDate(date);
    changeRequest();
}

void MonthPage::changeRequest() {
    dateButton_->setText(Q(model_.dateText()));
    links_.waitAndPushScan();
    buildTimer_.start(100);
}

void MonthPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (buildWhenShown_) buildNow();
}

void MonthPage::buildNow() {
    buildTimer_.stop();
    buildWhenShown_ = false;
    const bool lunarCaptions = links_.lunarCaptions && links_.lunarCaptions();
    const auto result = model_.build(links_.env.table, links_.env.lunar, links_.env.clock().now(),
                                     boxes_, lunarCaptions);
    if (result == MonthPageModel::Build::Clamped) {
        // The next tick builds the earliest month.
        dateButton_->setText(Q(model_.dateText()));
        buildTimer_.start(100);
        return;
    }
    ++builds_;
    for (int day = 1; day <= kDayButtons; ++day)
        buttons_[day - 1]->setLook(model_.buttons()[day - 1]);
    showSelection();
}

void MonthPage::showSelection() {
    for (DayButton* b : buttons_) b->setAutoRaise(b->day() != model_.raisedDay());
    list_->clear();
    for (const std::string& subject : model_.listRows()) list_->addItem(Q(subject));
    // Another day's or month's list: the pane no longer shows a record of it.
    if (memo_->toPlainText() != Q(model_.paneText())) memo_->setPlainText(Q(model_.paneText()));
    dateButton_->setText(Q(model_.dateText()));
    SetTextColour(today_,
                  model_.isToday(links_.env.clock().now()) ? QColor(255, 0, 0) : QColor(0, 0, 0));
}

void MonthPage::stepMonth(int months) {
    model_.stepMonth(months);
    changeRequest();
}

void MonthPage::goToToday() {
    showDate(links_.env.clock().now());
}

void MonthPage::clickDay(int day) {
    model_.selectDay(day);
    showSelection();
}

void MonthPage::openDayMenu(int day, const QPoint& globalPos) {
    clickDay(day);
    model_.setMenuCell(DayButtonName(day));
    dayMenu_->popup(globalPos);
}

void MonthPage::hoverDay(int day) {
    if (links_.env.scanBusy.set || model_.daySubjects().empty()) return;
    const QString name = Q(DayButtonName(day));
    if (name == lastHovered_) return;
    lastHovered_ = name;
    if (const auto preview = model_.preview(day, links_.env.lunar))
        if (links_.previewDay) links_.previewDay(*preview);
}

void MonthPage::lunarJump() {
    DateValue date = model_.date();
    if (const auto message = LunarJump(date, links_.env.lunar)) {
        editor::Inform(links_.env.dialogs(), *message);
        return;
    }
    showDate(date);
}

void MonthPage::rowClicked(int row) {
    if (row < 0) return;
    links_.waitAndPushScan();
    const auto& keys = model_.listKeys();
    if (static_cast<size_t>(row) >= keys.size()) return;
    // The located record stays the table's current record, so the list grid shows it too.
    ScheduleTable& table = links_.env.table;
    if (table.locate(keys[row])) {
        std::string text;
        for (const std::string& line : SplitLines(table.text(Field::Content))) {
            if (!text.empty()) text += '\n';
            text += line;
        }
        model_.setPaneText(std::move(text));
        memo_->setPlainText(Q(model_.paneText()));
    }
}

std::string MonthPage::focusedKey() const {
    const int row = list_->currentRow();
    const auto& keys = model_.listKeys();
    if (row < 0 || static_cast<size_t>(row) >= keys.size()) return {};
    return keys[row];
}

std::optional<editor::OccurrenceRef> MonthPage::focusedOccurrence() const {
    const int row = list_->currentRow();
    const auto& keys = model_.listKeys();
    const auto& days = model_.listDays();
    if (row < 0 || static_cast<size_t>(row) >= keys.size() ||
        static_cast<size_t>(row) >= days.size())
        return std::nullopt;
    return editor::OccurrenceRef{keys[row], days[row]};
}

void MonthPage::prepareRecordMenu() {
    occurrences_->prepare();
    const bool empty = list_->count() == 0;
    modifyAction_->setEnabled(!empty);
    deleteAction_->setEnabled(!empty);
    const std::string key = empty ? std::string() : focusedKey();
    pauseAction_->setEnabled(!key.empty() && editor::PauseRecordPeriod(links_.env, key, false));
    resumeAction_->setEnabled(!key.empty() && editor::ResumeRecordPeriod(links_.env, key, false));
}

void MonthPage::pauseFocused(bool resume) {
    // The key of the row as it was when the menu opened; a record gone since does nothing.
    const std::string key = focusedKey();
    if (key.empty()) return;
    const bool done = resume ? editor::ResumeRecordPeriod(links_.env, key, true)
                             : editor::PauseRecordPeriod(links_.env, key, true);
    if (!done) return;
    changeRequest();
    if (links_.tableChanged) links_.tableChanged();
}

void MonthPage::openSelected() {
    editor::EditorCommands* editor = links_.editorCommands ? links_.editorCommands() : nullptr;
    if (!editor) return;
    const std::vector<size_t> rows = records_->selection().rows();
    list_->setEnabled(false);
    const bool opened = editor::OpenMonthPageRows(links_.env, *editor, model_.listKeys(), rows);
    list_->setEnabled(true);
    if (opened && links_.showEditor) links_.showEditor();
}

void MonthPage::deleteSelected() {
    const std::vector<size_t> rows = records_->selection().rows();
    if (rows.empty()) return;
    list_->setEnabled(false);
    // The keys decide: a record deleted or changed elsewhere since the build is skipped.
    const int deleted = editor::DeleteMonthPageRows(links_.env, model_.listKeys(), rows);
    list_->setEnabled(true);
    changeRequest();
    if (deleted > 0 && links_.tableChanged) links_.tableChanged();
}

void MonthPage::quickAdd(editor::QuickAdd which) {
    editor::EditorCommands* editor = links_.editorCommands ? links_.editorCommands() : nullptr;
    if (!editor) return;
    editor::RunQuickAdd(*editor, which, model_.date(), model_.menuCell(), links_.env.clock().now());
}

}  // namespace quillet::views
