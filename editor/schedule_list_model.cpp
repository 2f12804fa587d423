#include "editor/schedule_list_model.h"

#include <QColor>

#include "editor/qt_text.h"
#include "engine/view_protocol.h"

namespace quillet::editor {

ScheduleListModel::ScheduleListModel(ScheduleTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(static_cast<int>(table.recordCount())) {
    if (const size_t cur = table_.recNo(); cur != ScheduleTable::kNoRecord)
        currentRow_ = static_cast<int>(cur);
    subscription_ =
        table_.subscribe([this](TableChange change, size_t index) { tableChanged(change, index); });
}

ScheduleListModel::~ScheduleListModel() {
    table_.unsubscribe(subscription_);
}

Field ScheduleListModel::fieldOfColumn(int column) {
    if (column < kVisibleColumns) return kGridColumns[static_cast<size_t>(column)];
    return column == kVisibleColumns ? Field::Content : Field::Key;
}

int ScheduleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ScheduleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ScheduleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        static_cast<size_t>(index.row()) >= table_.recordCount())
        return {};
    const ScheduleRecord& r = table_.record(static_cast<size_t>(index.row()));
    const Field field = fieldOfColumn(index.column());
    // A time text that cannot be read is shown as it stands, marked, in red: the record is never
    // reminded until the time is given again.
    if (field == Field::Time && r.timeUnreadable()) {
        if (role == Qt::ForegroundRole) return QColor(255, 0, 0);
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return Q(ShownTimeText(r));
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return Q(r.asText(field));
}

QVariant ScheduleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // The row indicator marks the current record.
    if (orientation == Qt::Vertical)
        return static_cast<size_t>(section) == table_.recNo() ? QStringLiteral("▶") : QString();
    if (section < 0 || section >= kColumnCount) return {};
    return Q(InfoOf(fieldOfColumn(section)).name);
}

void ScheduleListModel::tableChanged(TableChange change, size_t index) {
    const int count = static_cast<int>(table_.recordCount());
    const int row = index == ScheduleTable::kNoRecord ? -1 : static_cast<int>(index);
    switch (change) {
        case TableChange::Changed:
            if (row >= 0 && row < rows_)
                emit dataChanged(this->index(row, 0), this->index(row, kColumnCount - 1));
            return;
        case TableChange::ChangedAll:
            if (rows_ > 0)
                emit dataChanged(this->index(0, 0), this->index(rows_ - 1, kColumnCount - 1));
            return;
        case TableChange::Inserted:
            if (row >= 0 && row <= rows_ && count == rows_ + 1) {
                emit rowsShifting(true);
                beginInsertRows({}, row, row);
                rows_ = count;
                endInsertRows();
                emit rowsShifting(false);
                return;
            }
            break;
        case TableChange::Deleted:
            if (row >= 0 && row < rows_ && count == rows_ - 1) {
                if (currentRow_ == row) currentRow_ = -1;
                if (currentRow_ > row) --currentRow_;
                emit rowsShifting(true);
                beginRemoveRows({}, row, row);
                rows_ = count;
                endRemoveRows();
                emit rowsShifting(false);
                return;
            }
            break;
        case TableChange::Reset:
            break;
        case TableChange::Moved: {
            // Only the two header cells whose mark moves are repainted.
            const int before = currentRow_;
            currentRow_ = row;
            if (before >= 0 && before < rows_) emit headerDataChanged(Qt::Vertical, before, before);
            if (row >= 0 && row < rows_ && row != before)
                emit headerDataChanged(Qt::Vertical, row, row);
            emit currentRowChanged(row);
            return;
        }
    }
    // A load, or a stretch with records added or deleted: the view starts afresh, and the Moved
    // report that follows restores the selection.
    beginResetModel();
    rows_ = count;
    endResetModel();
}

}  // namespace quillet::editor
