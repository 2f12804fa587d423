#include "views/day_agenda_page.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "commands/list_commands.h"
#include "commands/messages.h"
#include "core/helpers.h"
#include "views/page_widgets.h"
#include "views/record_list.h"

namespace quillet::views {

namespace {
const QColor kMaroon(128, 0, 0);
}  // namespace

// The record list's rows straight from the model's rows: a day with thousands of records costs
// no item objects.
class DayAgendaPage::RowsModel : public QAbstractTableModel {
  public:
    RowsModel(const DayAgendaModel& model, QObject* parent)
        : QAbstractTableModel(parent), model_(model) {}

    void reset() {
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(model_.rows().size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 5;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const DayAgendaRow& r = model_.rows()[static_cast<size_t>(index.row())];
        // A time that cannot be read is shown in red, as the schedule list marks it.
        if (role == Qt::ForegroundRole && index.column() == 3 && r.timeUnreadable)
            return QColor(255, 0, 0);
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
        const std::string* cells[5] = {&r.subject, &r.start, &r.end, &r.time, &r.sound};
        return Q(*cells[index.column()]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char* titles[5] = {"主题", "开始日期", "结束日期", "提醒时间",
                                        "声音(执行对像)"};
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 5)
            return {};
        return QString::fromUtf8(titles[section]);
    }

  private:
    const DayAgendaModel& model_;
};

DayAgendaPage::DayAgendaPage(ViewLinks links, FilterBoxSettings& boxes, QWidget* parent)
    : QWidget(parent), links_(std::move(links)), boxes_(boxes) {
    setObjectName(QStringLiteral("dayAgendaPage"));
    model_.setDay(links_.env.clock().now());
    build();
    wire();
    applyFilterBoxes();
    setDay(model_.day());
}

void DayAgendaPage::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(3);

    auto* bar = new QHBoxLayout;
    back_ = FlatButton("SpeedButton3", QStringLiteral("<<日"));
    forward_ = FlatButton("SpeedButton4", QStringLiteral("日>>"));
    dateDisplay_ = FlatButton("SpeedButton22", QString());
    // Drop-down only: the date shows in the display beside it.
    picker_ = new DatePopupButton("DateTimePicker3");
    picker_->setAccessibleName(QStringLiteral("日程表的日期"));
    today_ = FlatButton("SpeedButton32", QStringLiteral("【今天】"));
    weekday_ = new QLabel;
    weekday_->setObjectName(QStringLiteral("Label12"));
    SetTextColour(weekday_, kMaroon);
    for (QToolButton* b : {back_, forward_, dateDisplay_}) SetTextColour(b, Qt::red);
    bar->addWidget(back_);
    bar->addWidget(dateDisplay_);
    bar->addWidget(picker_);
    bar->addWidget(forward_);
    bar->addWidget(today_);
    bar->addSpacing(6);
    bar->addWidget(weekday_);
    bar->addStretch(1);
    column->addLayout(bar);

    auto* boxes = new QHBoxLayout;
    periodic_ = new QCheckBox(QStringLiteral("多日循环"));
    periodic_->setObjectName(QStringLiteral("CheckBox15"));
    periodic_->setToolTip(QStringLiteral("包含周期(年月周)"));
    daily_ = new QCheckBox(QStringLiteral("单日"));
    daily_->setObjectName(QStringLiteral("CheckBox14"));
    daily_->setToolTip(QStringLiteral("包含周期(日)"));
    stopped_ = new QCheckBox(QStringLiteral("未激活"));
    stopped_->setObjectName(QStringLiteral("CheckBox13"));
    stopped_->setToolTip(QStringLiteral("包含未激活的日程"));
    boxes->addWidget(periodic_);
    boxes->addWidget(daily_);
    boxes->addWidget(stopped_);
    boxes->addWidget(new QLabel(QStringLiteral("<--设置同时应用于小日历")));
    boxes->addStretch(1);
    column->addLayout(boxes);

    list_ = new QTableView;
    list_->setObjectName(QStringLiteral("elist"));
    list_->setAccessibleName(QStringLiteral("日程表当天的日程"));
    list_->setTabKeyNavigation(false);  // Tab goes on to the next control
    list_->setToolTip(QStringLiteral("双击显示内容"));
    rowsModel_ = new RowsModel(model_, list_);
    list_->setModel(rowsModel_);
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    // Rows as high as the font's lines need, at least the design's 18 pixels.
    list_->verticalHeader()->setDefaultSectionSize(
        std::max(18, QFontMetrics(list_->font()).height() + 4));
    list_->horizontalHeader()->setHighlightSections(false);
    const int widths[5] = {216, 84, 84, 70, 198};
    for (int c = 0; c < 5; ++c) list_->setColumnWidth(c, widths[c]);
    // The last column takes the width that is left: the vertical scroll bar, when it comes,
    // narrows it instead of bringing a horizontal one.
    list_->horizontalHeader()->setMinimumSectionSize(40);
    list_->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    column->addWidget(list_, 1);

    listMenu_ = new QMenu(this);
    listMenu_->setObjectName(QStringLiteral("elistMenu"));
    listMenu_->addAction(QStringLiteral("跳到农历的这个日期"), this, [this] { lunarJump(); });
    listMenu_->addSeparator();
    listMenu_->addAction(QStringLiteral("删除 (del键)"), this, [this] { deleteSelected(); });
    occurrences_ = new OccurrenceActions(
        listMenu_, links_, [this] { return focusedOccurrence(); },
        [this] {
            rebuild();
            if (links_.tableChanged) links_.tableChanged();
        });
    records_ = new RecordList(list_, listMenu_,
                              {.open = [this](size_t) { openSelected(); },
                               .remove = [this] { deleteSelected(); },
                               .prepareMenu = [this] { occurrences_->prepare(); }});
    dateMenu_ = new QMenu(this);
    dateMenu_->setObjectName(QStringLiteral("dateDisplayMenu"));
    dateMenu_->addAction(QStringLiteral("跳到农历的这个日期"), this, [this] { lunarJump(); });
    dateDisplay_->setContextMenuPolicy(Qt::CustomContextMenu);
}

void DayAgendaPage::wire() {
    connect(back_, &QToolButton::clicked, this, [this] { showDay(model_.day() - 1); });
    connect(forward_, &QToolButton::clicked, this, [this] { showDay(model_.day() + 1); });
    connect(dateDisplay_, &QToolButton::clicked, this, [this] { showDay(model_.day() + 1); });
    connect(today_, &QToolButton::clicked, this, [this] { showDay(links_.env.clock().now()); });
    connect(picker_, &DatePopupButton::picked, this, [this](const QDate& d) {
        model_.setDay(FromQDate(d));
        rebuild();
    });
    for (QCheckBox* box : {periodic_, daily_, stopped_})
        connect(box, &QCheckBox::clicked, this, [this] { boxClicked(); });
    connect(dateDisplay_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { dateMenu_->popup(dateDisplay_->mapToGlobal(pos)); });
}

void DayAgendaPage::applyFilterBoxes() {
    periodic_->setChecked(boxes_.periodic);
    daily_->setChecked(boxes_.daily);
    stopped_->setChecked(boxes_.stopped);
}

void DayAgendaPage::boxClicked() {
    // The settings keep the boxes; the general save writes them.
    boxes_.periodic = periodic_->isChecked();
    boxes_.daily = daily_->isChecked();
    boxes_.stopped = stopped_->isChecked();
    rebuild();
}

void DayAgendaPage::setDay(DateValue day) {
    model_.setDay(day);
    picker_->setDate(ToQDate(model_.day()));
    dateDisplay_->setText(Q(model_.dateText()));
}

void DayAgendaPage::showDay(DateValue day) {
    setDay(day);
    rebuild();
}

void DayAgendaPage::pageShown() {
    if (links_.restartMiniCalendarRefresh) links_.restartMiniCalendarRefresh(100);
    rebuild();
}

void DayAgendaPage::rebuild() {
    ScheduleTable& table = links_.env.table;
    list_->setColumnWidth(3, TimeColumnWidth(table.asText(Field::Time)));
    // Nothing before the earliest day: the picker goes there, and the list is that day's (a
    // list left from the day before would stand under a date it does not belong to).
    if (model_.clamp()) setDay(model_.day());
    const DateValue now = links_.env.clock().now();
    SetTextColour(today_, model_.isToday(now) ? QColor(255, 0, 0) : QColor(0, 0, 0));
    weekday_->setText(Q(model_.weekdayLine(links_.env.lunar)));
    dateDisplay_->setText(Q(model_.dateText()));
    links_.waitAndPushScan();
    model_.collect(table, links_.env.lunar, links_.env.clock().now(), boxes_);
    fill();
}

void DayAgendaPage::fill() {
    list_->clearSelection();
    rowsModel_->reset();
}

void DayAgendaPage::openSelected() {
    editor::EditorCommands* editor = links_.editorCommands ? links_.editorCommands() : nullptr;
    if (!editor) return;
    const std::vector<size_t> rows = records_->selection().rows();
    std::optional<size_t> row;
    if (!rows.empty()) row = rows.front();
    if (editor::OpenDayAgendaRow(links_.env, *editor, model_.keys(), row) && links_.showEditor)
        links_.showEditor();
}

std::optional<editor::OccurrenceRef> DayAgendaPage::focusedOccurrence() const {
    if (!records_) return std::nullopt;
    const auto row = records_->selection().focus();
    if (!row || *row >= model_.keys().size() || *row >= model_.days().size()) return std::nullopt;
    return editor::OccurrenceRef{model_.keys()[*row], model_.days()[*row]};
}

void DayAgendaPage::deleteSelected() {
    // The keys decide: a record deleted or changed elsewhere since the rebuild is skipped.
    const int deleted =
        editor::DeleteDayAgendaRows(links_.env, model_.keys(), records_->selection().rows());
    rebuild();
    if (deleted > 0 && links_.tableChanged) links_.tableChanged();
}

void DayAgendaPage::lunarJump() {
    DateValue day = model_.day();
    if (const auto message = LunarJump(day, links_.env.lunar)) {
        editor::Inform(links_.env.dialogs(), *message);
        return;
    }
    showDay(day);
}

}  // namespace quillet::views
