#include "views/month_chart.h"

#include <qdrawutil.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolTip>

#include "commands/list_commands.h"
#include "commands/messages.h"
#include "core/helpers.h"
#include "views/page_widgets.h"

namespace quillet::views {

namespace {

constexpr int kBarHeight = 33;
constexpr int kGridTop = kBarHeight + 6;
constexpr int kGridLeft = 12;
const QColor kSkyBlue(166, 202, 240);
const QColor kRowGreen(192, 220, 192);

void Fill(QWidget* w, const QColor& colour) {
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The grid

ChartGrid::ChartGrid(const MonthChartModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("chartGrid"));
    setFixedSize(kStep * (kChartColumns - 1) + kCellWidth + 1,
                 kStep * kChartRows + kCellHeight + 1);
    setMouseTracking(false);
}

QRect ChartGrid::cellRect(int row, int column) const {
    return QRect(column * kStep, (row + 1) * kStep, kCellWidth, kCellHeight);
}

bool ChartGrid::cellAt(const QPoint& point, int& row, int& column) const {
    if (point.x() < 0 || point.y() < 0) return false;
    column = std::min(point.x() / kStep, kChartColumns - 1);
    row = point.y() / kStep - 1;
    if (row >= kChartRows) return false;
    if (row < 0) return model_.headers()[column].visible;
    return true;
}

void ChartGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), kStep), Qt::white);
    p.fillRect(QRect(0, kStep, width(), height() - kStep), kRowGreen);
    QFont headerFont = font();
    headerFont.setPixelSize(11);
    QFont markFont = font();
    markFont.setPointSize(8);
    const int highlighted = model_.highlightedColumn();
    for (int c = 0; c < kChartColumns; ++c) {
        const ChartHeader& h = model_.headers()[c];
        const QRect r = cellRect(-1, c);
        if (c == highlighted) qDrawShadePanel(&p, r, palette(), false, 1);
        if (!h.visible) continue;
        p.setFont(headerFont);
        p.setPen(ToQColor(h.colour));
        p.drawText(r, Qt::AlignCenter, QString::number(c + 1));
        // 休 or 班 small in the header cell's upper right corner.
        if (!h.mark.empty()) {
            p.setFont(markFont);
            p.setPen(ToQColor(h.markColour));
            p.drawText(r, Qt::AlignRight | Qt::AlignTop, Q(h.mark));
        }
    }
    for (int row = 0; row < kChartRows; ++row) {
        for (int c = 0; c < kChartColumns; ++c) {
            const QRect r = cellRect(row, c);
            if (c == highlighted) qDrawShadePanel(&p, r, palette(), false, 1);
            if (!model_.marked(row, c)) continue;
            const QColor colour = ToQColor(model_.markColour(row, c));
            if (row == model_.largeRow() && c == model_.largeColumn()) {
                // The mark drawn at 100 points fills its small cell with its colour.
                p.fillRect(r.adjusted(1, 1, -1, -1), colour);
                continue;
            }
            p.setFont(markFont);
            p.setPen(colour);
            p.drawText(r, Qt::AlignCenter, QStringLiteral("★"));
        }
    }
}

void ChartGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    int row = 0, column = 0;
    if (!cellAt(event->position().toPoint(), row, column)) return;
    if (row < 0)
        emit headerClicked(column);
    else
        emit cellClicked(row, column);
}

bool ChartGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int row = 0, column = 0;
        const std::string tip = cellAt(help->pos(), row, column) && row >= 0
                                    ? model_.toolTip(row, column)
                                    : std::string();
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), Q(tip), this, cellRect(row, column));
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------------------
// The window

MonthChart::MonthChart(WindowLinks links, FilterBoxSettings& boxes, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), boxes_(boxes) {
    setObjectName(QStringLiteral("MonthChart"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(551, 388);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    doubleClick_.setObjectName(QStringLiteral("chartDoubleClickTimer"));
    doubleClick_.setSingleShot(true);
    doubleClick_.setInterval(200);
    build();
    applyFilterBoxes();
    show1m(links_.view.env.clock().now());
}

void MonthChart::build() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("chartBar"));
    bar->setGeometry(0, 0, width(), kBarHeight);
    Fill(bar, kSkyBlue);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 2);
    auto box = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        row->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this] { boxClicked(); });
        return b;
    };
    periodic_ = box("CheckBox8", "多日循环", "包含周期(年月周)");
    daily_ = box("CheckBox10", "单日循环", "包含周期(日)");
    stopped_ = box("CheckBox7", "未激活", "包含未激活的日程");
    row->addStretch(1);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(25);
        SetTextColour(b, Qt::red);
        row->addWidget(b);
        return b;
    };
    thisMonth_ = button("thisMonthButton", "本 月");
    previous_ = button("previousMonthButton", "上一月");
    next_ = button("nextMonthButton", "下一月");
    connect(thisMonth_, &QPushButton::clicked, this, [this] { thisMonth(); });
    connect(previous_, &QPushButton::clicked, this, [this] { stepMonth(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { stepMonth(1); });

    auto* area = new QWidget(this);
    area->setGeometry(0, kBarHeight, width(), height() - kBarHeight - 29);
    Fill(area, QColor(236, 244, 236));
    grid_ = new ChartGrid(model_, this);
    grid_->move(kGridLeft, kGridTop);
    connect(grid_, &ChartGrid::headerClicked, this, [this](int c) { clickHeader(c); });
    connect(grid_, &ChartGrid::cellClicked, this, [this](int r, int c) { clickCell(r, c); });

    auto* detail = new QWidget(this);
    detail->setObjectName(QStringLiteral("chartDetail"));
    detail->setGeometry(0, height() - 29, width(), 29);
    Fill(detail, kSkyBlue);
    auto* line = new QHBoxLayout(detail);
    line->setContentsMargins(4, 2, 4, 2);
    line->setSpacing(3);
    auto field = [&](const char* name, int width) {
        auto* e = new QLineEdit(detail);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFixedWidth(width);
        line->addWidget(e);
        return e;
    };
    subject_ = field("chartSubject", 246);
    subject_->setAccessibleName(QStringLiteral("主题"));
    start_ = field("chartStart", 70);
    start_->setAccessibleName(QStringLiteral("开始日期"));
    line->addWidget(new QLabel(QStringLiteral("至"), detail));
    end_ = field("chartEnd", 70);
    end_->setAccessibleName(QStringLiteral("结束日期"));
    auto* timeLabel = new QLabel(QStringLiteral("时间:"), detail);
    line->addWidget(timeLabel);
    time_ = field("chartTime", 56);
    timeLabel->setBuddy(time_);
    modify_ = new QPushButton(QStringLiteral("修改"), detail);
    modify_->setObjectName(QStringLiteral("chartModifyButton"));
    SetTextColour(modify_, Qt::red);
    line->addWidget(modify_);
    connect(modify_, &QPushButton::clicked, this, [this] { modify(); });
}

void MonthChart::applyFilterBoxes() {
    periodic_->setChecked(boxes_.periodic);
    daily_->setChecked(boxes_.daily);
    stopped_->setChecked(boxes_.stopped);
}

void MonthChart::show1m(DateValue date) {
    const editor::EditorEnvironment& env = links_.view.env;
    model_.build(env.table, env.lunar, env.clock().now(), boxes_, date);
    setWindowTitle(Q(model_.caption()));
    grid_->update();
}

void MonthChart::openAt(DateValue date) {
    if (links_.mainWindowFrame) {
        const QRect main = links_.mainWindowFrame();
        move(main.x() + (main.width() - frameGeometry().width()) / 2, main.y() - 32);
    }
    show();
    raise();
    activateWindow();
    show1m(date);
    clickHeader(static_cast<int>(DecodeDate(date).day) - 1);
}

void MonthChart::stepMonth(int months) {
    show1m(model_.steppedMonth(months, links_.view.env.clock().now()));
}

void MonthChart::thisMonth() {
    const DateValue now = links_.view.env.clock().now();
    show1m(now);
    clickHeader(static_cast<int>(DecodeDate(now).day) - 1);
}

void MonthChart::boxClicked() {
    boxes_.periodic = periodic_->isChecked();
    boxes_.daily = daily_->isChecked();
    boxes_.stopped = stopped_->isChecked();
    show1m(model_.steppedMonth(0, links_.view.env.clock().now()));
}

void MonthChart::clickHeader(int column) {
    if (column < 0 || column >= kChartColumns) return;
    model_.highlightColumn(column);
    grid_->update();
    if (!doubleClick_.isActive()) {
        doubleClick_.start();
        return;
    }
    doubleClick_.stop();
    if (links_.setMonthPageDate)
        links_.setMonthPageDate(model_.dayOfColumn(column, links_.view.env.clock().now()));
    if (links_.monthChangeRequest) links_.monthChangeRequest();
    if (links_.bringMainWindow) links_.bringMainWindow();
}

void MonthChart::clickCell(int row, int column) {
    const editor::EditorEnvironment& env = links_.view.env;
    if (!model_.clickCell(env.table, env.lunar, env.clock().now(), row, column)) return;
    showDetail();
    grid_->update();
}

void MonthChart::showDetail() {
    const ChartDetail& d = model_.detail();
    subject_->setText(Q(d.subject));
    start_->setText(Q(d.start));
    end_->setText(Q(d.end));
    time_->setText(Q(d.time));
    subject_->setCursorPosition(0);
}

void MonthChart::modify() {
    links_.view.waitAndPushScan();
    const std::string& key = model_.selectedKey();
    if (key.empty()) return;
    editor::EditorCommands* editor =
        links_.view.editorCommands ? links_.view.editorCommands() : nullptr;
    if (!editor) return;
    if (!editor::OpenDayAgendaRow(links_.view.env, *editor, {key}, size_t{0})) return;
    // The editor in front, the chart behind it: it must not hide what was opened.
    if (links_.view.showEditor) links_.view.showEditor();
    lower();
}

void MonthChart::closeEvent(QCloseEvent* event) {
    event->accept();
    if (!links_.saveViewFilters) return;
    const std::string error = links_.saveViewFilters();
    if (!error.empty()) editor::Inform(links_.view.env.dialogs(), error);
}

bool MonthChart::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        // A refresh of the chart on show: the column the user (or the opening) raised in
        // this month stays raised; stepping and the boxes start flat.
        const int raised = model_.highlightedColumn();
        show1m(model_.chartDate(links_.view.env.clock().now()));
        model_.highlightColumn(raised);
        next_->setFocus();
    }
    return QWidget::event(event);
}

}  // namespace quillet::views
