#include "editor/schedule_list_model.h"

#include "editor/qt_text.h"

namespace quillet::editor {

ScheduleListModel::ScheduleListModel(ScheduleTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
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
    return parent.isValid() ? 0 : static_cast<int>(table_.recordCount());
}

int ScheduleListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ScheduleListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const ScheduleRecord& r = table_.record(static_cast<size_t>(index.row()));
    return Q(r.asText(fieldOfColumn(index.column())));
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
    switch (change) {
        case TableChange::Changed:
            if (index < table_.recordCount())
                emit dataChanged(this->index(static_cast<int>(index), 0),
                                 this->index(static_cast<int>(index), kColumnCount - 1));
            break;
        case TableChange::Reset:
        case TableChange::Inserted:
        case TableChange::Deleted:
            // The table reports after the fact; a reset keeps the view consistent, and the Moved
            // report that follows restores the selection.
            beginResetModel();
            endResetModel();
            break;
        case TableChange::Moved:
            if (rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
            emit currentRowChanged(index == ScheduleTable::kNoRecord ? -1
                                                                     : static_cast<int>(index));
            break;
    }
}

}  // namespace quillet::editor
