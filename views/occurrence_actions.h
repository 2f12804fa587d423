// The commands on one occurrence of a recurring record in a view's list menu: "只删除这一次",
// "只修改这一次…" (a small dialog on that occurrence; 修改 saves an exception, not the record)
// and "从这一次起结束". The logic is in commands/occurrence_commands.h; this only shows it.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "commands/occurrence_commands.h"
#include "views/view_links.h"

class QAction;
class QMenu;
class QWidget;

namespace quillet::views {

class OccurrenceActions : public QObject {
    Q_OBJECT
  public:
    // Adds the three actions to menu. focused gives the occurrence of the row the menu acts
    // on (nothing when none); changed runs after a command changed the table.
    OccurrenceActions(QMenu* menu, ViewLinks& links,
                      std::function<std::optional<editor::OccurrenceRef>()> focused,
                      std::function<void()> changed);

    // Before the menu opens: the actions are there for a recurring record's row only.
    void prepare();

  private:
    void skip();
    void changeOnly();
    void endSeries();

    ViewLinks& links_;
    std::function<std::optional<editor::OccurrenceRef>()> focused_;
    std::function<void()> changed_;
    QAction* skipAction_ = nullptr;
    QAction* changeAction_ = nullptr;
    QAction* endAction_ = nullptr;
    QWidget* parent_ = nullptr;
};

}  // namespace quillet::views
