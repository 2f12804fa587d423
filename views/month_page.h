// MonthPage: the lower notebook page "单月[日程查询]": the grid of the 31 day buttons ph01 ...
// ph31 with their day menu and hover, and the side panel with the month navigation, the three
// filter boxes (kept in the settings' month-page boxes), the record list drawn in priority
// colours with its menu, and the text pane. Every change request arms the 100 ms one-shot
// build, so a burst of requests costs one build; the build runs the MonthPageModel.
#pragma once

#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <array>

#include "commands/list_commands.h"
#include "commands/month_page_model.h"
#include "views/occurrence_actions.h"
#include "views/view_links.h"

class QCheckBox;
class QListWidget;
class QMenu;
class QPlainTextEdit;

namespace quillet::views {

class DatePopupButton;
class RecordList;

// A day button: flat, raised while its day is selected; its caption lines in the day's text
// colour and its dot in the upper right corner.
class DayButton : public QToolButton {
    Q_OBJECT
  public:
    DayButton(int day, QWidget* parent);
    int day() const { return day_; }
    void setLook(const DayButtonLook& look);
    const DayButtonLook& look() const { return look_; }

  signals:
    void entered(int day);
    void rightReleased(int day, const QPoint& globalPos);

  protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int day_;
    DayButtonLook look_;
};

class MonthPage : public QWidget {
    Q_OBJECT
  public:
    MonthPage(ViewLinks links, FilterBoxSettings& boxes, QWidget* parent = nullptr);

    const MonthPageModel& model() const { return model_; }
    DayButton* dayButton(int day) const { return buttons_[day - 1]; }
    QListWidget* recordList() const { return list_; }
    QPlainTextEdit* textPane() const { return memo_; }
    QMenu* dayMenu() const { return dayMenu_; }
    QMenu* recordMenu() const { return recordMenu_; }
    DatePopupButton* picker() const { return picker_; }
    QTimer* buildTimer() { return &buildTimer_; }
    int builds() const { return builds_; }

    // The picker's date alone; no rebuild.
    void setDate(DateValue date);
    // The change request: caption, wait for the scan, push it away, arm the build.
    void changeRequest();
    // The month build (the build timer's tick).
    void buildNow();
    // The date becomes this one, then a change request (the editor's end date after an add).
    void showDate(DateValue date);
    // The boxes from the settings (after start-up read them); no change request.
    void applyFilterBoxes();

    // Navigation: "<<月" / "月>>" (and the date button), "今天" (and the picker's click).
    void stepMonth(int months);
    void goToToday();
    // The day selection, the day menu on a day, the hover.
    void clickDay(int day);
    void openDayMenu(int day, const QPoint& globalPos);
    void hoverDay(int day);
    // "跳到农历的这个日期" on the MonthPageDate.
    void lunarJump();
    // The record list: a click on a row, and the commands of its menu.
    void rowClicked(int row);
    void prepareRecordMenu();
    void pauseFocused(bool resume);
    void openSelected();
    void deleteSelected();
    // The occurrence of the row the list's menu acts on.
    std::optional<editor::OccurrenceRef> focusedOccurrence() const;
    void quickAdd(editor::QuickAdd which);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void build();
    void wire();
    void boxClicked();
    void showSelection();
    std::string focusedKey() const;

    ViewLinks links_;
    FilterBoxSettings& boxes_;
    MonthPageModel model_;
    QTimer buildTimer_;
    int builds_ = 0;
    bool buildWhenShown_ = false;  // the timer ran out while the page could not be seen
    QString lastHovered_;

    std::array<DayButton*, kDayButtons> buttons_{};
    QToolButton* dateButton_ = nullptr;
    DatePopupButton* picker_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QToolButton* today_ = nullptr;
    QCheckBox* periodic_ = nullptr;
    QCheckBox* daily_ = nullptr;
    QCheckBox* stopped_ = nullptr;
    QListWidget* list_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QMenu* dayMenu_ = nullptr;
    QMenu* recordMenu_ = nullptr;
    RecordList* records_ = nullptr;
    OccurrenceActions* occurrences_ = nullptr;
    QMenu* dateMenu_ = nullptr;
    QAction* pauseAction_ = nullptr;
    QAction* resumeAction_ = nullptr;
    QAction* modifyAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
};

}  // namespace quillet::views
