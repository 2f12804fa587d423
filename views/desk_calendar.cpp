#include "views/desk_calendar.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

#include "commands/list_commands.h"
#include "commands/messages.h"
#include "commands/pause_commands.h"
#include "core/helpers.h"
#include "data/day_notes.h"
#include "views/page_widgets.h"
#include "views/record_list.h"

namespace quillet::views {

namespace {

constexpr int kBarHeight = 34;
constexpr int kBlockTops[4] = {0, 144, 287, 431};
constexpr int kColumnLefts[2] = {0, 235};
const QColor kSkyBlue(166, 202, 240);
const QColor kTroubleColour(255, 214, 196);

// Rows 13 pixels high, as the lists were drawn for, or as high as the font's lines when
// those are taller (a CJK face's are): no line cut at its foot.
class RowHeightDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(),
                     std::max(13, QFontMetrics(option.font).height()));
    }
};

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

}  // namespace

DeskCalendar::DeskCalendar(WindowLinks links, FilterBoxSettings& boxes, bool& festivals,
                           QWidget* parent)
    : QWidget(parent), links_(std::move(links)), boxes_(boxes), festivals_(festivals) {
    setObjectName(QStringLiteral("DeskCalendar"));
    setWindowTitle(QStringLiteral("8天日程 记事 台历"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // Closing only hides the window; it lives until the program ends.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(467, 611);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
    doubleClick_.setObjectName(QStringLiteral("deskDoubleClickTimer"));
    doubleClick_.setSingleShot(true);
    doubleClick_.setInterval(200);
    build();
    applyFilterBoxes();
    rebuildFrom(links_.view.env.clock().now());
}

void DeskCalendar::build() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("deskBar"));
    bar->setGeometry(0, 0, width(), kBarHeight);
    bar->setAutoFillBackground(true);
    SetBackground(bar, QColor(128, 128, 128));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);
    auto box = [&](const char* name, const char* caption, const char* hint) {
        auto* b = new QCheckBox(QString::fromUtf8(caption), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromUtf8(hint));
        SetTextColour(b, Qt::white);
        row->addWidget(b);
        connect(b, &QCheckBox::clicked, this, [this] { boxClicked(); });
        return b;
    };
    periodic_ = box("CheckBox15", "多日循环", "包含周期(年月周)");
    daily_ = box("CheckBox14", "单日循环", "包含周期(日)");
    stopped_ = box("CheckBox13", "未激活", "包含未激活的日程");
    festivalBox_ = box("CheckBox1", "节", "显示 节日 节气");
    row->addStretch(1);
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedHeight(26);
        row->addWidget(b);
        return b;
    };
    today_ = button("BitBtn3", "今 天");
    SetTextColour(today_, Qt::red);
    previous_ = button("BitBtn2", "上一页");
    next_ = button("BitBtn1", "下一页");
    connect(today_, &QPushButton::clicked, this, [this] { goToToday(); });
    connect(previous_, &QPushButton::clicked, this, [this] { page(-kDeskDays); });
    connect(next_, &QPushButton::clicked, this, [this] { page(kDeskDays); });

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("deskPanel"));
    panel->setGeometry(0, kBarHeight, width(), height() - kBarHeight);
    panel->setAutoFillBackground(true);
    SetBackground(panel, QColor(255, 251, 240));

    QFont listFont = PageFont(12);
    for (int i = 0; i < kDeskDays; ++i) {
        const int left = kColumnLefts[i / 4];
        const int top = kBlockTops[i % 4];
        auto* header = new QToolButton(panel);
        header->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        header->setAutoRaise(true);
        header->setGeometry(left, top, 231, 25);
        header->setToolTip(QStringLiteral("双击->跳到 此日 并 反回"));
        QFont hf = header->font();
        hf.setPixelSize(12);
        hf.setBold(true);
        header->setFont(hf);
        connect(header, &QToolButton::clicked, this, [this, i] { clickHeader(i); });
        headers_[i] = header;

        auto* list = new QListView(panel);
        list->setObjectName(QStringLiteral("ListBox%1").arg(i + 1));
        list->setAccessibleName(QStringLiteral("台历第%1天的日程").arg(i + 1));
        list->setGeometry(left, top + 25, 234, 65);
        list->setToolTip(QStringLiteral("当日日程 (双击修改)"));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformItemSizes(true);
        list->setFont(listFont);
        list->setItemDelegate(new RowHeightDelegate(list));
        rows_[i] = new QStringListModel(list);
        list->setModel(rows_[i]);
        list->viewport()->installEventFilter(this);
        lists_[i] = list;

        auto* memo = new QPlainTextEdit(panel);
        memo->setObjectName(QString::fromStdString(NoteBoxName(i)));
        memo->setGeometry(left, top + 90, 233, 54);
        memo->setToolTip(QStringLiteral("记事"));
        memo->setAccessibleName(QStringLiteral("台历第%1天的记事").arg(i + 1));
        memo->setTabChangesFocus(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setAutoFillBackground(true);
        SetBackground(memo, kSkyBlue);
        connect(memo, &QPlainTextEdit::textChanged, this, [this, i, memo] {
            if (filling_) return;
            notes_.edit(i, T(memo->toPlainText()));
        });
        memos_[i] = memo;
    }

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenu1"));
    pause_ = menu_->addAction(QStringLiteral("暂停 下周期再提醒"), this,
                              [this] { pauseRemembered(false); });
    resume_ = menu_->addAction(QStringLiteral("恢复 此周期的提醒"), this,
                               [this] { pauseRemembered(true); });
    menu_->addAction(QStringLiteral("添加当日日程"), this, [this] { addOnRemembered(0, false); });
    menu_->addAction(QStringLiteral("添加日程 提前 3 天"), this,
                     [this] { addOnRemembered(3, false); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("添加当日日程(农历)"), this,
                     [this] { addOnRemembered(0, true); });
    menu_->addAction(QStringLiteral("添加当日日程(农历) 提前 3 天"), this,
                     [this] { addOnRemembered(3, true); });
    menu_->addSeparator();
    delete_ = menu_->addAction(QStringLiteral("删除日程"), this, [this] { deleteRemembered(); });
    occurrences_ = new OccurrenceActions(
        menu_, links_.view, [this] { return rememberedOccurrence(); },
        [this] {
            moveTo(model_.firstDate(links_.view.env.clock().now()));
            if (links_.view.tableChanged) links_.view.tableChanged();
        });

    // The menu's commands act on the list and the row it opened on.
    for (int i = 0; i < kDeskDays; ++i) {
        records_[i] = new RecordList(
            lists_[i], menu_,
            {.open = [this, i](size_t row) { openRow(i, static_cast<int>(row)); },
             .remove =
                 [this, i] {
                     const std::optional<size_t> row = records_[i]->selection().current();
                     if (!row) return;
                     rememberList(i, static_cast<int>(*row));
                     deleteRemembered();
                 },
             .prepareMenu =
                 [this, i] {
                     const std::optional<size_t> row = records_[i]->selection().focus();
                     rememberList(i, row ? static_cast<int>(*row) : -1);
                     prepareMenu();
                 }});
    }
}

void DeskCalendar::applyFilterBoxes() {
    periodic_->setChecked(boxes_.periodic);
    daily_->setChecked(boxes_.daily);
    stopped_->setChecked(boxes_.stopped);
    festivalBox_->setChecked(festivals_);
}

std::filesystem::path DeskCalendar::notesFolder() const {
    return links_.notesFolder ? links_.notesFolder() : std::filesystem::path();
}

std::array<DateValue, kDeskDays> DeskCalendar::days() const {
    std::array<DateValue, kDeskDays> d{};
    const DateValue now = links_.view.env.clock().now();
    for (int i = 0; i < kDeskDays; ++i) d[i] = model_.blockDate(i, now);
    return d;
}

void DeskCalendar::rebuildFrom(DateValue date) {
    links_.view.waitAndPushScan();
    const editor::EditorEnvironment& env = links_.view.env;
    model_.rebuild(env.table, env.lunar, env.clock().now(), boxes_, festivals_, date);
    for (int i = 0; i < kDeskDays; ++i) {
        const DeskBlock& b = model_.blocks()[i];
        // 休 or 班 after the header.
        headers_[i]->setText(Q(b.mark.empty() ? b.header : b.header + "  " + b.mark));
        SetTextColour(headers_[i], ToQColor(b.headerColour));
        headers_[i]->setToolTip(Q(b.festival));
        QStringList rows;
        rows.reserve(static_cast<qsizetype>(b.rows.size()));
        for (const std::string& r : b.rows) rows << Q(r);
        rows_[i]->setStringList(rows);
        SetBackground(lists_[i], ToQColor(b.listColour));
    }
}

void DeskCalendar::loadNotes() {
    notes_.load(notesFolder(), days());
    filling_ = true;
    for (int i = 0; i < kDeskDays; ++i) {
        const QString text = Q(notes_.boxes()[i].text);
        if (memos_[i]->toPlainText() != text) memos_[i]->setPlainText(text);
        showNoteBox(i);
    }
    filling_ = false;
}

void DeskCalendar::showNoteBox(int block) {
    const NoteBox& box = notes_.boxes()[block];
    QPlainTextEdit* memo = memos_[block];
    memo->setReadOnly(box.state == NoteBox::State::Unreadable);
    memo->setPlaceholderText(box.state == NoteBox::State::Unreadable ? Q(box.problem) : QString());
    SetBackground(memo, box.problem.empty() ? kSkyBlue : kTroubleColour);
    memo->setToolTip(box.problem.empty() ? QStringLiteral("记事") : Q(box.problem));
}

bool DeskCalendar::saveNotes(bool tell) {
    const std::vector<std::string> failures = notes_.save(notesFolder(), days());
    for (int i = 0; i < kDeskDays; ++i) showNoteBox(i);
    if (failures.empty()) return true;
    if (tell) {
        std::string text;
        for (const std::string& f : failures) text += f + "\n";
        text += "这些记事仍在台历的记事框里，没有丢失；请检查磁盘或文件夹权限后再翻页或关闭。";
        editor::Inform(links_.view.env.dialogs(), text);
    }
    return false;
}

std::string DeskCalendar::saveNotesAtExit() {
    const std::vector<std::string> failures = notes_.save(notesFolder(), days());
    for (int i = 0; i < kDeskDays; ++i) showNoteBox(i);
    std::string text;
    for (const std::string& f : failures) text += (text.empty() ? "" : "\n") + f;
    return text;
}

bool DeskCalendar::moveTo(DateValue date, bool tell) {
    if (!saveNotes(tell)) return false;
    rebuildFrom(date);
    loadNotes();
    return true;
}

void DeskCalendar::openAt(DateValue date) {
    const bool first = !isVisible() && pos() == QPoint(0, 0);
    moveTo(date);
    if (first && links_.mainWindowFrame) {
        const QRect main = links_.mainWindowFrame();
        move(main.x() + (main.width() - frameGeometry().width()) / 2,
             main.y() + (main.height() - frameGeometry().height()) / 2);
    }
    show();
    raise();
    activateWindow();
}

void DeskCalendar::page(int days) {
    moveTo(model_.firstDate(links_.view.env.clock().now()) + days);
}

void DeskCalendar::goToToday() {
    moveTo(links_.view.env.clock().now());
}

void DeskCalendar::boxClicked() {
    boxes_.periodic = periodic_->isChecked();
    boxes_.daily = daily_->isChecked();
    boxes_.stopped = stopped_->isChecked();
    festivals_ = festivalBox_->isChecked();
    moveTo(model_.firstDate(links_.view.env.clock().now()));
}

int DeskCalendar::blockOf(QObject* object) const {
    for (int i = 0; i < kDeskDays; ++i)
        if (object == lists_[i] || object == lists_[i]->viewport()) return i;
    return -1;
}

void DeskCalendar::rememberList(int block, int row) {
    model_.setCurrentList(block, row);
}

std::optional<editor::OccurrenceRef> DeskCalendar::rememberedOccurrence() const {
    const int block = model_.currentBlock();
    const int row = model_.currentRow();
    if (block < 0 || block >= kDeskDays || row < 0) return std::nullopt;
    const DeskBlock& b = model_.blocks()[block];
    if (static_cast<size_t>(row) >= b.keys.size() || static_cast<size_t>(row) >= b.days.size())
        return std::nullopt;
    return editor::OccurrenceRef{b.keys[row], b.days[row]};
}

void DeskCalendar::prepareMenu() {
    if (occurrences_) occurrences_->prepare();
    editor::EditorEnvironment& env = links_.view.env;
    const DeskMenuEnabling e = model_.menuEnabling([&env](const std::string& key, bool resume) {
        return resume ? editor::ResumeRecordPeriod(env, key, false)
                      : editor::PauseRecordPeriod(env, key, false);
    });
    delete_->setEnabled(e.remove);
    pause_->setEnabled(e.pause);
    resume_->setEnabled(e.resume);
}

void DeskCalendar::openRow(int block, int row) {
    if (block < 0 || block >= kDeskDays || row < 0) return;
    const DeskBlock& b = model_.blocks()[block];
    if (static_cast<size_t>(row) >= b.keys.size()) return;  // none, or the festival row
    if (links_.bringMainWindow) links_.bringMainWindow();
    const DateValue date = model_.blockDate(block, links_.view.env.clock().now());
    bool opened = false;
    if (editor::EditorCommands* editor =
            links_.view.editorCommands ? links_.view.editorCommands() : nullptr)
        opened =
            editor::OpenDayAgendaRow(links_.view.env, *editor, b.keys, static_cast<size_t>(row));
    if (links_.monthPageShowing && links_.monthPageShowing() && links_.setMonthPageDate)
        links_.setMonthPageDate(date);
    if (!opened) return;
    // The editor in front, the desk calendar behind it.
    if (links_.view.showEditor) links_.view.showEditor();
    lower();
}

void DeskCalendar::pauseRemembered(bool resume) {
    const std::string key = model_.currentKey();
    if (key.empty()) return;
    const bool done = resume ? editor::ResumeRecordPeriod(links_.view.env, key, true)
                             : editor::PauseRecordPeriod(links_.view.env, key, true);
    // The lists stay as they are; the other views follow the change.
    if (done && links_.view.tableChanged) links_.view.tableChanged();
}

void DeskCalendar::addOnRemembered(int daysBefore, bool lunar) {
    const DateValue now = links_.view.env.clock().now();
    const DateValue date = model_.blockDate(std::max(0, model_.currentBlock()), now);
    if (links_.bringMainWindow) links_.bringMainWindow();
    if (links_.setMonthPageDate) links_.setMonthPageDate(date);
    editor::EditorCommands* editor =
        links_.view.editorCommands ? links_.view.editorCommands() : nullptr;
    if (!editor) return;
    // appendh2 from the block's day, "农历" as the item says, the month page rebuilt, and the
    // time slider at 12:00.
    editor->prepareForDay(date, daysBefore, true);
    editor->setLunarBox(lunar);
    if (links_.monthChangeRequest) links_.monthChangeRequest();
}

void DeskCalendar::deleteRemembered() {
    if (!saveNotes()) return;
    const int block = model_.currentBlock();
    const int row = model_.currentRow();
    if (block < 0 || block >= kDeskDays || row < 0) return;
    const DeskBlock& b = model_.blocks()[block];
    if (static_cast<size_t>(row) >= b.keys.size()) return;  // the festival row
    const int deleted =
        editor::DeleteDayAgendaRows(links_.view.env, b.keys, {static_cast<size_t>(row)});
    moveTo(model_.firstDate(links_.view.env.clock().now()));
    if (deleted > 0 && links_.view.tableChanged) links_.view.tableChanged();
}

void DeskCalendar::clickHeader(int block) {
    if (!doubleClick_.isActive()) {
        doubleClick_.start();
        return;
    }
    doubleClick_.stop();
    if (!isEnabled()) return;
    if (links_.bringMainWindow) links_.bringMainWindow();
    const DateValue date = model_.blockDate(block, links_.view.env.clock().now());
    if (links_.setMonthPageDate) links_.setMonthPageDate(date);
    if (links_.showMonthPageTab) links_.showMonthPageTab();
    if (links_.monthChangeRequest) links_.monthChangeRequest();
}

void DeskCalendar::closeEvent(QCloseEvent* event) {
    event->accept();
    if (links_.saveViewFilters) {
        const std::string error = links_.saveViewFilters();
        if (!error.empty()) editor::Inform(links_.view.env.dialogs(), error);
    }
    saveNotes();
    // The main window shows what may have changed here.
    if (links_.monthPageShowing && links_.monthPageShowing()) {
        if (links_.monthChangeRequest) links_.monthChangeRequest();
    } else if (!(links_.rebuildDayAgendaIfShowing && links_.rebuildDayAgendaIfShowing())) {
        if (links_.showMonthPageTab) links_.showMonthPageTab();
    }
}

void DeskCalendar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The notes of the days shown, read again; nothing typed is replaced by a file.
    if (saveNotes(false)) loadNotes();
}

bool DeskCalendar::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        moveTo(model_.firstDate(links_.view.env.clock().now()), false);
    return QWidget::event(event);
}

bool DeskCalendar::eventFilter(QObject* watched, QEvent* event) {
    const int block = blockOf(watched);
    if (block >= 0) {
        // A click remembers the row it left selected.
        if (event->type() == QEvent::MouseButtonRelease) {
            const std::optional<size_t> row = records_[block]->selection().focus();
            rememberList(block, row ? static_cast<int>(*row) : -1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillet::views
