// DayAgendaPage: the lower notebook page "单日[日程查询]". The controls carry their designer
// names; the navigation, the three filter boxes (kept in the settings' agenda boxes) and the
// rebuild run the DayAgendaModel, and the list's open and delete commands the editor's list
// commands by DayAgendaKeys.
#pragma once

#include <QWidget>

#include "commands/day_agenda_model.h"
#include "views/occurrence_actions.h"
#include "views/view_links.h"

class QCheckBox;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;

namespace quillet::views {

class DatePopupButton;
class RecordList;

class DayAgendaPage : public QWidget {
    Q_OBJECT
  public:
    DayAgendaPage(ViewLinks links, FilterBoxSettings& boxes, QWidget* parent = nullptr);

    const DayAgendaModel& model() const { return model_; }
    QTableView* list() const { return list_; }
    QMenu* listMenu() const { return listMenu_; }
    DatePopupButton* picker() const { return picker_; }

    // The picker's date alone (start-up sets it to today); no rebuild.
    void setDay(DateValue day);
    // The rebuild: the day picker's change handling.
    void rebuild();
    // The day becomes this one, then the rebuild (the editor's end date after an add).
    void showDay(DateValue day);
    // Showing the page: the mini calendar's refresh, then the rebuild.
    void pageShown();
    // The boxes from the settings (after start-up read them); no rebuild.
    void applyFilterBoxes();

    // The commands of the record list and the date display.
    void openSelected();
    void deleteSelected();
    // The occurrence of the row the list's menu acts on.
    std::optional<editor::OccurrenceRef> focusedOccurrence() const;
    void lunarJump();

  private:
    void build();
    void wire();
    void boxClicked();
    void fill();

    ViewLinks links_;
    FilterBoxSettings& boxes_;
    DayAgendaModel model_;

    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* dateDisplay_ = nullptr;
    DatePopupButton* picker_ = nullptr;
    QToolButton* today_ = nullptr;
    QLabel* weekday_ = nullptr;
    QCheckBox* stopped_ = nullptr;
    QCheckBox* daily_ = nullptr;
    QCheckBox* periodic_ = nullptr;
    QTableView* list_ = nullptr;
    class RowsModel;
    RowsModel* rowsModel_ = nullptr;
    QMenu* listMenu_ = nullptr;
    RecordList* records_ = nullptr;
    OccurrenceActions* occurrences_ = nullptr;
    QMenu* dateMenu_ = nullptr;
};

}  // namespace quillet::views
