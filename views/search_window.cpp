#include "views/search_window.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "assets/asset_names.h"
#include "commands/messages.h"
#include "views/page_widgets.h"
#include "views/record_list.h"

namespace quillet::views {

// The result list's rows: the snapshot's entries through the row map, without an item object
// per row, so that a keystroke over ten thousand subjects costs a single pass over the texts.
class SearchRows : public QAbstractListModel {
  public:
    SearchRows(const SearchSnapshot& snapshot, const std::vector<size_t>& rowMap, QObject* parent)
        : QAbstractListModel(parent), snapshot_(snapshot), rowMap_(rowMap) {}
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(rowMap_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() < 0 ||
            static_cast<size_t>(index.row()) >= rowMap_.size())
            return {};
        return Q(snapshot_.shown[rowMap_[index.row()]]);
    }
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

  private:
    const SearchSnapshot& snapshot_;
    const std::vector<size_t>& rowMap_;
};

namespace {

// A quiet picture of our own, stretched over the window (and copied into the reminder window).
QPixmap SearchPicture(int w, int h) {
    const QPixmap installed(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                            QLatin1String(assets::kPictureFolder) + QLatin1Char('/') +
                            QLatin1String(assets::kSearchPicture));
    if (!installed.isNull()) return installed;
    QPixmap pixmap(w, h);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(214, 236, 214));
    g.setColorAt(1, QColor(166, 208, 178));
    p.fillRect(pixmap.rect(), g);
    p.setPen(QColor(255, 255, 255, 90));
    for (int x = -h; x < w; x += 24) p.drawLine(x, h, x + h, 0);
    return pixmap;
}

}  // namespace

SearchWindow::SearchWindow(SearchLinks links, QWidget* parent)
    : QWidget(parent), links_(std::move(links)) {
    setObjectName(QStringLiteral("SearchWindow"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("按主题搜索日程"));
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(376, 334);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 220, 192));  // money green
    setPalette(pal);
    picture_ = SearchPicture(376, 334);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("Edit1"));
    edit_->setAccessibleName(QStringLiteral("查找主题"));
    edit_->setFont(PageFont(13));
    edit_->setGeometry(10, 10, 356, 24);
    connect(edit_, &QLineEdit::textChanged, this, [this] { filter(); });

    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("ListBox1"));
    list_->setAccessibleName(QStringLiteral("找到的日程"));
    // The interface's font, rows as high as its lines (a CJK line is taller than a Latin one).
    list_->setGeometry(10, 42, 356, 282);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(true);
    rows_ = new SearchRows(snapshot_, rowMap_, this);
    list_->setModel(rows_);
    list_->installEventFilter(this);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("删除选择的日程"), this, [this] { deleteSelected(); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("修改此项日程"), this, [this] { openSelected(false); });
    records_ = new RecordList(list_, menu_,
                              {.open = [this](size_t) { openSelected(true); },
                               .remove = [this] { deleteSelected(); },
                               .prepareMenu = {}});
    edit_->installEventFilter(this);
}

SearchWindow::~SearchWindow() = default;

void SearchWindow::open() {
    if (links_.mainWindowFrame) {
        const QRect main = links_.mainWindowFrame();
        if (main.isValid()) move(main.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void SearchWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    takeSnapshot();
}

void SearchWindow::takeSnapshot() {
    snapshot_ = TakeSearchSnapshot(links_.view.env.table);
    // Setting the text runs the filter: every subject, since every entry begins with ">".
    const QSignalBlocker quiet(edit_);
    edit_->setText(Q(kSubjectStart));
    filter();
    edit_->setFocus();
}

void SearchWindow::filter() {
    const std::string text = T(edit_->text());
    rows_->reset([&] { rowMap_ = FilterSnapshot(snapshot_, text); });
}

QStringList SearchWindow::shownRows() const {
    QStringList out;
    for (int i = 0; i < rows_->rowCount({}); ++i)
        out << rows_->data(rows_->index(i), Qt::DisplayRole).toString();
    return out;
}

void SearchWindow::openSelected(bool waitForScan) {
    if (waitForScan) links_.view.waitAndPushScan();
    const std::optional<size_t> row = records_->selection().focus();
    if (!row) return;
    const size_t n = *row < rowMap_.size() ? rowMap_[*row] : snapshot_.keys.size();
    bool opened = false;
    if (n < snapshot_.keys.size() && links_.view.env.table.locate(snapshot_.keys[n])) {
        editor::EditorCommands* editor =
            links_.view.editorCommands ? links_.view.editorCommands() : nullptr;
        if (editor) {
            editor->load();
            opened = true;
        }
    }
    // Closed also when the record is gone.
    close();
    if (opened && links_.view.showEditor) links_.view.showEditor();
}

void SearchWindow::deleteSelected() {
    const std::vector<size_t> rows = records_->selection().rows();
    links_.view.env.waitForScan();
    const int deleted = DeleteSearchRows(links_.view.env.table, snapshot_, rowMap_, rows);
    if (deleted == 0) return;
    links_.view.env.storeChange();
    editor::Inform(links_.view.env.dialogs(), SearchDeletedMessage(deleted));
    close();
    // Back 100 ms later on a fresh snapshot; the views show the table without them.
    QTimer::singleShot(100, this, [this] { open(); });
    if (links_.view.tableChanged) links_.view.tableChanged();
}

void SearchWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool SearchWindow::eventFilter(QObject* watched, QEvent* event) {
    // Escape closes the window, as it closes a dialog, wherever the focus is in it.
    if ((watched == list_ || watched == edit_) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SearchWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), picture_);
}

}  // namespace quillet::views
