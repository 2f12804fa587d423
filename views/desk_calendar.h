// DeskCalendar: the window "8天日程 记事 台历" (467 x 611): the grey bar with the three filter
// boxes, "节" and the buttons "今 天", "上一页", "下一页"; eight day blocks in two columns, each a
// header (SpeedButton1..8, double click shows the day on the month page), a record list
// (ListBox1..8, the shared menu PopupMenu1) and a note box (Memo1..8). Every command that
// changes the page saves the notes first and goes on only when they are written; a note that
// cannot be written stays in its box, marked, and the user is told.
#pragma once

#include <QTimer>
#include <QWidget>
#include <array>

#include "commands/desk_calendar_model.h"
#include "views/occurrence_actions.h"
#include "views/window_links.h"

class QAction;
class QCheckBox;
class QListView;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStringListModel;
class QToolButton;

namespace quillet::views {

class RecordList;

class DeskCalendar : public QWidget {
    Q_OBJECT
  public:
    DeskCalendar(WindowLinks links, FilterBoxSettings& boxes, bool& festivals,
                 QWidget* parent = nullptr);

    const DeskCalendarModel& model() const { return model_; }
    const DeskNotes& notes() const { return notes_; }
    QToolButton* header(int block) const { return headers_[block]; }
    QListView* list(int block) const { return lists_[block]; }
    QPlainTextEdit* noteBox(int block) const { return memos_[block]; }
    QMenu* listMenu() const { return menu_; }
    QTimer* doubleClickTimer() { return &doubleClick_; }

    // Open at a date (the month page's "台 历", the tray's "显示台历", the mini calendar's):
    // save, rebuild from the date, load, show.
    void openAt(DateValue date);
    // The commands of the bar: a page on (+8) or back (-8), today, the boxes.
    void page(int days);
    void goToToday();
    // The boxes from the settings (after start-up read them); no rebuild.
    void applyFilterBoxes();
    // savejs: true when every pending note was written; otherwise the user was told (unless
    // quiet) and the notes stay in their boxes.
    bool saveNotes(bool tell = true);
    // The end of the program: the pending notes written; the messages of those that could not
    // be, "" when all were.
    std::string saveNotesAtExit();

    // The record lists and their menu.
    void rememberList(int block, int row);
    void prepareMenu();
    void openRow(int block, int row);
    void pauseRemembered(bool resume);
    void addOnRemembered(int daysBefore, bool lunar);
    void deleteRemembered();
    void clickHeader(int block);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void rebuildFrom(DateValue date);  // getsj and the blocks shown
    void loadNotes();                  // showjs and the boxes shown
    void showNoteBox(int block);
    // Save, then rebuild from date and load: the shape of every command that changes the page.
    bool moveTo(DateValue date, bool tell = true);
    std::array<DateValue, kDeskDays> days() const;
    std::filesystem::path notesFolder() const;
    int blockOf(QObject* object) const;
    void boxClicked();

    WindowLinks links_;
    FilterBoxSettings& boxes_;
    bool& festivals_;
    DeskCalendarModel model_;
    DeskNotes notes_;
    bool filling_ = false;  // boxes being filled by the program: not an edit
    QTimer doubleClick_;

    QCheckBox* periodic_ = nullptr;
    QCheckBox* daily_ = nullptr;
    QCheckBox* stopped_ = nullptr;
    QCheckBox* festivalBox_ = nullptr;
    QPushButton* today_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    std::array<QToolButton*, kDeskDays> headers_{};
    std::array<QListView*, kDeskDays> lists_{};
    std::array<RecordList*, kDeskDays> records_{};
    OccurrenceActions* occurrences_ = nullptr;
    std::optional<editor::OccurrenceRef> rememberedOccurrence() const;
    std::array<QStringListModel*, kDeskDays> rows_{};
    std::array<QPlainTextEdit*, kDeskDays> memos_{};
    QMenu* menu_ = nullptr;
    QAction* pause_ = nullptr;
    QAction* resume_ = nullptr;
    QAction* delete_ = nullptr;
};

}  // namespace quillet::views
