#include "editor/schedule_list_model.h"

#include <QColor>

#include "editor/qt_text.h"
#include "engine/view_protocol.h"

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
