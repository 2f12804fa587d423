// ScheduleListModel: the ScheduleTable as a read-only Qt table model for the schedule list,
// in stored order: the twelve grid columns, then 内容 and 标记 (hidden by the page). It follows
// the table through the table's change notification row by row (a record added, deleted or
// changed is that row to the view), so that a list of a hundred thousand records keeps its
// place and costs only the rows on screen.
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
    // Around a row added or removed (true before, false after), so that the selection's own
    // moves meanwhile can be told from the user's.
    void rowsShifting(bool shifting);

  private:
    void tableChanged(TableChange change, size_t index);

    ScheduleTable& table_;
    int subscription_ = 0;
    // The rows the view knows of: the table reports after the fact, so the count before an
    // add or delete is kept here for the row signals.
    int rows_ = 0;
    int currentRow_ = -1;  // the row whose header shows the mark
};

}  // namespace quillet::editor
