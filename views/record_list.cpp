#include "views/record_list.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace quillet::views {

RecordList::RecordList(QAbstractItemView* view, QMenu* menu, RecordListCommands commands)
    : QObject(view), view_(view), menu_(menu), commands_(std::move(commands)) {
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    connect(view_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && commands_.open) commands_.open(static_cast<size_t>(index.row()));
    });
    connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!menu_) return;
        if (commands_.prepareMenu) commands_.prepareMenu();
        menu_->popup(view_->viewport()->mapToGlobal(at));
    });
}

editor::RowSelection RecordList::selection() const {
    const QItemSelectionModel* model = view_->selectionModel();
    if (!model) return {};
    std::vector<size_t> rows;
    for (const QModelIndex& index : model->selectedIndexes())
        rows.push_back(static_cast<size_t>(index.row()));
    std::optional<size_t> current;
    if (model->currentIndex().isValid()) current = static_cast<size_t>(model->currentIndex().row());
    return editor::RowSelection(std::move(rows), current);
}

void RecordList::rightPress(const QPoint& at) {
    QItemSelectionModel* model = view_->selectionModel();
    if (!model) return;
    const QModelIndex index = view_->indexAt(at);
    std::optional<size_t> row;
    if (index.isValid()) row = static_cast<size_t>(index.row());
    const bool selected = index.isValid() && model->isSelected(index);
    QItemSelectionModel::SelectionFlags only = QItemSelectionModel::ClearAndSelect;
    if (view_->selectionBehavior() == QAbstractItemView::SelectRows)
        only |= QItemSelectionModel::Rows;
    switch (editor::RightPressOn(row, selected)) {
        case editor::RightPress::Nothing:
            break;
        case editor::RightPress::SelectOnly:
            model->setCurrentIndex(index, only);
            break;
        case editor::RightPress::MakeCurrent:
            model->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            break;
    }
    // The Delete key after the menu acts on the same list.
    view_->setFocus(Qt::MouseFocusReason);
}

bool RecordList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (commands_.remove) commands_.remove();
        return true;
    }
    if (watched == view_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            rightPress(mouse->position().toPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillet::views
