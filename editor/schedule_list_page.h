// ScheduleListPage: the lower notebook page "Quillet列表", the read-only grid over the whole
// ScheduleTable (DBGrid1) with its context menu and Delete key, the delete buttons beneath it
// and the picture button that opens the search window.
#pragma once

#include <QWidget>
#include <functional>

#include "commands/editor_commands.h"

class QMenu;
class QSpinBox;
class QTableView;
class QToolButton;

namespace quillet::editor {

class ScheduleListModel;

class ScheduleListPage : public QWidget {
    Q_OBJECT
  public:
    // openEditor: Load (xg) of the table's current record, the editor page's loadCurrent.
    // openSearch: shows the SearchWindow.
    ScheduleListPage(EditorEnvironment& env, std::function<void()> openEditor,
                     std::function<void()> openSearch, QWidget* parent = nullptr);
    ~ScheduleListPage() override;

    QTableView* grid() const { return grid_; }
    // The context menu as it would open now (its items enabled for the current record).
    QMenu* prepareMenu();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followCurrent(int row);
    void toggleActive();
    void pauseCurrent();
    void deleteCurrent();
    void deleteCurrentAsked();
    void deleteExpired();

    EditorEnvironment& env_;
    std::function<void()> openEditor_;
    std::function<void()> openSearch_;
    ScheduleListModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* toggleAction_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QSpinBox* expiredDays_ = nullptr;
    bool following_ = false;
};

}  // namespace quillet::editor
