// RecordList: the handling every view's record list shares, attached to its item view (the day
// agenda's table, the lists of the month page, the desk calendar, the mini calendar and the
// subject search): the Delete key, the row under a right press selected before the menu opens,
// the menu, and a double-click to open. Which rows the commands act on is decided in plain C++
// (commands/record_rows.h); the views supply the commands.
#pragma once

#include <QObject>
#include <functional>

#include "commands/record_rows.h"

class QAbstractItemView;
class QMenu;

namespace quillet::views {

struct RecordListCommands {
    // A double-click on a row.
    std::function<void(size_t row)> open;
    // The Delete key, whatever modifier keys are held.
    std::function<void()> remove;
    // The menu is about to open on the selection as the right press left it.
    std::function<void()> prepareMenu;
};

class RecordList : public QObject {
    Q_OBJECT
  public:
    // Watches view (and its viewport) from now on; menu opens at a right click. Owned by view.
    RecordList(QAbstractItemView* view, QMenu* menu, RecordListCommands commands);

    editor::RowSelection selection() const;
    QAbstractItemView* view() const { return view_; }
    QMenu* menu() const { return menu_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void rightPress(const QPoint& at);

    QAbstractItemView* view_;
    QMenu* menu_;
    RecordListCommands commands_;
};

}  // namespace quillet::views
