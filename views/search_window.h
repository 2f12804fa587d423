// SearchWindow: "按主题搜索日程", the modal window that finds records by subject while the user
// types (Edit1) and lists them (ListBox1) from the snapshot taken when it opens; a double click
// or "修改此项日程" opens a record in the editor, "删除选择的日程" or the Delete key deletes the
// selected ones, says how many and opens the window again on a fresh snapshot; Escape closes it.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>

#include "commands/search_model.h"
#include "views/view_links.h"

class QLineEdit;
class QListView;
class QMenu;

namespace quillet::views {

class RecordList;
class SearchRows;

struct SearchLinks {
    explicit SearchLinks(ViewLinks links) : view(std::move(links)) {}
    ViewLinks view;
    // The main window's frame, which the window opens centred on.
    std::function<QRect()> mainWindowFrame;
};

class SearchWindow : public QWidget {
    Q_OBJECT
  public:
    explicit SearchWindow(SearchLinks links, QWidget* parent = nullptr);
    ~SearchWindow() override;

    QLineEdit* searchText() const { return edit_; }
    QListView* resultList() const { return list_; }
    QMenu* listMenu() const { return menu_; }
    QPixmap picture() const { return picture_; }
    const SearchSnapshot& snapshot() const { return snapshot_; }
    const std::vector<size_t>& rowMap() const { return rowMap_; }
    QStringList shownRows() const;

    // Opens the window modally (the snapshot is taken as it shows).
    void open();
    // The filter of the snapshot by the search text.
    void filter();
    // A double click (waits for the scan) and "修改此项日程" (does not).
    void openSelected(bool waitForScan);
    // "删除选择的日程" and the Delete key.
    void deleteSelected();

  protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void takeSnapshot();

    SearchLinks links_;
    QPixmap picture_;
    SearchSnapshot snapshot_;
    std::vector<size_t> rowMap_;
    QLineEdit* edit_ = nullptr;
    QListView* list_ = nullptr;
    SearchRows* rows_ = nullptr;
    QMenu* menu_ = nullptr;
    RecordList* records_ = nullptr;
};

}  // namespace quillet::views
