// ScheduleListModel: the ScheduleTable as a read-only Qt table model for the schedule list,
// in stored order: the twelve grid columns, then 内容 and 标记 (hidden by the page). It follows
// the table through the table's change notification.
#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "data/schedule_table.h"

namespace quillet::editor {

class ScheduleListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kVisibleColumns = 12;
    static constexpr int kColumnCount = 14;

    explicit ScheduleListModel(ScheduleTable& table, QObject* parent = nullptr);
    ~ScheduleListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static Field fieldOfColumn(int column);

  signals:
    // The table's current record is now this row (-1 when the table is empty).
    void currentRowChanged(int row);

  private:
    void tableChanged(TableChange change, size_t index);

    ScheduleTable& table_;
    int subscription_ = 0;
};

}  // namespace quillet::editor
