#include "editor/schedule_list_page.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "commands/list_commands.h"
#include "commands/pause_commands.h"
#include "data/schedule_table.h"
#include "editor/calendar_exchange.h"
#include "editor/schedule_list_model.h"

namespace quillet::editor {

ScheduleListPage::ScheduleListPage(EditorEnvironment& env, std::function<void()> openEditor,
                                   std::function<void()> openSearch, QWidget* parent)
    : QWidget(parent),
      env_(env),
      openEditor_(std::move(openEditor)),
      openSearch_(std::move(openSearch)) {
    setObjectName("scheduleListPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    model_ = new ScheduleListModel(env_.table, this);
    grid_ = new QTableView;
    grid_->setObjectName("DBGrid1");
    grid_->setAccessibleName("Quillet列表");
    // Tab leaves the list for the next control; the arrow keys move between cells.
    grid_->setTabKeyNavigation(false);
    grid_->setToolTip("双击当前项可以显示内容,del键删除一行");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setAlternatingRowColors(false);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->verticalHeader()->setMinimumWidth(16);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->setColumnWidth(1, 160);
    // 55 pixels, or what the time text needs in this font.
    grid_->setColumnWidth(4, std::max(55, grid_->fontMetrics().horizontalAdvance("00:00:00") + 12));
    grid_->setColumnWidth(11, 200);
    for (int c : {0, 5, 6, 7, 8, 9}) grid_->setColumnWidth(c, 36);
    for (int c : {2, 3}) grid_->setColumnWidth(c, 84);
    grid_->setColumnWidth(10, 140);
    grid_->setColumnHidden(ScheduleListModel::kVisibleColumns, true);
    grid_->setColumnHidden(ScheduleListModel::kVisibleColumns + 1, true);
    // The selection stays visible when the grid loses the focus.
    QPalette p = grid_->palette();
    p.setColor(QPalette::Base, QColor(216, 228, 255));
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    grid_->setPalette(p);
    layout->addWidget(grid_, 1);

    // The buttons beneath the list.
    auto* buttons = new QHBoxLayout;
    auto* deleteCurrentButton = new QToolButton;
    deleteCurrentButton->setObjectName("deleteCurrentButton");
    deleteCurrentButton->setText("删除当前行(&D)");
    auto* deleteExpiredButton = new QToolButton;
    deleteExpiredButton->setObjectName("deleteExpiredButton");
    deleteExpiredButton->setText("删 除 -->");
    auto* before = new QLabel("过期");
    expiredDays_ = new QSpinBox;
    expiredDays_->setObjectName("expiredDays");
    expiredDays_->setRange(5, 99999);
    expiredDays_->setValue(5);
    auto* after = new QLabel("天的日程");
    expiredDays_->setAccessibleName("删除过期多少天的日程");
    auto* searchButton = new QToolButton;
    searchButton->setObjectName("searchButton");
    searchButton->setToolTip("查找日程 (Ctrl+F)");
    searchButton->setAccessibleName("查找日程");
    searchButton->setIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView));
    searchButton->setIconSize(QSize(20, 20));
    buttons->addWidget(deleteCurrentButton);
    buttons->addSpacing(12);
    buttons->addWidget(deleteExpiredButton);
    buttons->addWidget(before);
    buttons->addWidget(expiredDays_);
    buttons->addWidget(after);
    buttons->addStretch(1);
    buttons->addWidget(searchButton);
    layout->addLayout(buttons);

    // The context menu.
    menu_ = new QMenu(this);
    menu_->setObjectName("gridMenu");
    toggleAction_ = menu_->addAction("激活/停止", this, [this] { toggleActive(); });
    pauseAction_ = menu_->addAction("此周期内暂停", this, [this] { pauseCurrent(); });
    deleteAction_ = menu_->addAction("删除此行(del键)", this, [this] { deleteCurrent(); });
    // Exchange with other calendars, for the whole list.
    menu_->addSeparator();
    menu_->addAction(kExportCalendarCommand, this,
                     [this] { ExportCalendarFile(env_, QDir::homePath().toStdString()); });
    menu_->addAction(kImportCalendarCommand, this,
                     [this] { ImportCalendarFile(env_, QDir::homePath().toStdString()); });
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = grid_->indexAt(pos);
        if (at.isValid()) env_.table.moveTo(static_cast<size_t>(at.row()));
        prepareMenu()->popup(grid_->viewport()->mapToGlobal(pos));
    });

    connect(deleteCurrentButton, &QToolButton::clicked, this, [this] { deleteCurrentAsked(); });
    connect(deleteExpiredButton, &QToolButton::clicked, this, [this] { deleteExpired(); });
    connect(searchButton, &QToolButton::clicked, this, [this] {
        if (openSearch_) openSearch_();
    });

    // The selected row is the table's current record, both ways.
    connect(model_, &ScheduleListModel::currentRowChanged, this, &ScheduleListPage::followCurrent);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                if (following_ || !now.isValid()) return;
                env_.table.moveTo(static_cast<size_t>(now.row()));
            });
    // While the model adds or removes a row, the selection's own move to a neighbour is not
    // the user's: the table's report of its current record follows and is what counts.
    connect(model_, &ScheduleListModel::rowsShifting, this,
            [this](bool shifting) { following_ = shifting; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        const size_t cur = env_.table.recNo();
        followCurrent(cur == ScheduleTable::kNoRecord ? -1 : static_cast<int>(cur));
    });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& at) {
        if (!at.isValid()) return;
        env_.table.moveTo(static_cast<size_t>(at.row()));
        if (openEditor_) openEditor_();
    });
    grid_->installEventFilter(this);
    const size_t cur = env_.table.recNo();
    followCurrent(cur == ScheduleTable::kNoRecord ? -1 : static_cast<int>(cur));
}

ScheduleListPage::~ScheduleListPage() = default;

void ScheduleListPage::followCurrent(int row) {
    following_ = true;
    if (row < 0) {
        grid_->clearSelection();
    } else {
        const QModelIndex at = model_->index(row, 0);
        const QModelIndex shown = grid_->currentIndex();
        grid_->selectionModel()->setCurrentIndex(
            model_->index(row, shown.isValid() ? shown.column() : 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid_->scrollTo(at);
    }
    following_ = false;
}

QMenu* ScheduleListPage::prepareMenu() {
    const bool any = !env_.table.isEmpty();
    toggleAction_->setEnabled(true);
    pauseAction_->setEnabled(any && PauseRecordPeriod(env_, env_.table.text(Field::Key), false));
    deleteAction_->setEnabled(true);
    return menu_;
}

// Each change reaches user.cds at once (the pause through its command).
void ScheduleListPage::toggleActive() {
    if (ToggleCurrentActive(env_.table)) env_.storeChange();
}

void ScheduleListPage::pauseCurrent() {
    if (env_.table.isEmpty()) return;
    PauseRecordPeriod(env_, env_.table.text(Field::Key), true);
}

void ScheduleListPage::deleteCurrent() {
    if (DeleteCurrentRecord(env_.table)) env_.storeChange();
}

void ScheduleListPage::deleteCurrentAsked() {
    if (DeleteCurrentRecordAsked(env_.table, env_.dialogs())) env_.storeChange();
}

void ScheduleListPage::deleteExpired() {
    if (DeleteExpiredRecordsAsked(env_.table, env_.dialogs(), env_.clock().now(),
                                  expiredDays_->value()) > 0)
        env_.storeChange();
}

bool ScheduleListPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        // The Delete key acts whatever modifier keys are held.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            deleteCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillet::editor
