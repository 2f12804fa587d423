#include "alerts/missed_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/date_text.h"

namespace quillet {

namespace {
QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
}  // namespace

MissedWindow::MissedWindow(std::function<void(const std::string&)> openRecord, QWidget* parent)
    : QDialog(parent), openRecord_(std::move(openRecord)) {
    setObjectName(QStringLiteral("MissedWindow"));
    setWindowTitle(QStringLiteral("离开期间错过的提醒"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("Quillet 没有运行期间，下面这些提醒的时间已过去一天以上，没有提醒过："),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);
    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName(QStringLiteral("missedTable"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("提醒时间"), QStringLiteral("主题"), QString()});
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("missedClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(520, 320);
}

void MissedWindow::setOccurrences(const std::vector<MissedOccurrence>& occurrences) {
    table_->setRowCount(static_cast<int>(occurrences.size()));
    for (int row = 0; row < static_cast<int>(occurrences.size()); ++row) {
        const MissedOccurrence& m = occurrences[static_cast<size_t>(row)];
        table_->setItem(row, 0, new QTableWidgetItem(Q(FormatDateTimeSep(m.moment, DateSep()))));
        table_->setItem(row, 1, new QTableWidgetItem(Q(m.subject)));
        auto* open = new QPushButton(QStringLiteral("打开日程"), table_);
        open->setObjectName(QStringLiteral("missedOpen%1").arg(row));
        connect(open, &QPushButton::clicked, this, [this, key = m.key] {
            if (openRecord_) openRecord_(key);
        });
        table_->setCellWidget(row, 2, open);
    }
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(2);
}

}  // namespace quillet
