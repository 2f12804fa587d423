#include "views/occurrence_actions.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "core/date_text.h"
#include "engine/occurrence_exceptions.h"
#include "views/page_widgets.h"

namespace quillet::views {

namespace {

QTime ToQTime(DateValue time) {
    const ClockTime t = DecodeTime(time);
    return QTime(t.hour, t.minute, t.second);
}

DateValue FromQTime(const QTime& t) {
    return EncodeTime(t.hour(), t.minute(), t.second());
}

}  // namespace

OccurrenceActions::OccurrenceActions(QMenu* menu, ViewLinks& links,
                                     std::function<std::optional<editor::OccurrenceRef>()> focused,
                                     std::function<void()> changed)
    : QObject(menu),
      links_(links),
      focused_(std::move(focused)),
      changed_(std::move(changed)),
      parent_(menu->parentWidget()) {
    menu->addSeparator();
    skipAction_ = menu->addAction(QStringLiteral("只删除这一次"), this, [this] { skip(); });
    changeAction_ =
        menu->addAction(QStringLiteral("只修改这一次…"), this, [this] { changeOnly(); });
    endAction_ = menu->addAction(QStringLiteral("从这一次起结束"), this, [this] { endSeries(); });
    prepare();
}

void OccurrenceActions::prepare() {
    const auto ref = focused_ ? focused_() : std::nullopt;
    const bool recurring = ref && editor::IsRecurringOccurrence(links_.env.table, *ref);
    for (QAction* a : {skipAction_, changeAction_, endAction_}) a->setVisible(recurring);
}

void OccurrenceActions::skip() {
    const auto ref = focused_ ? focused_() : std::nullopt;
    if (ref && editor::SkipOccurrence(links_.env, *ref) && changed_) changed_();
}

void OccurrenceActions::endSeries() {
    const auto ref = focused_ ? focused_() : std::nullopt;
    if (ref && editor::EndSeriesFrom(links_.env, *ref) && changed_) changed_();
}

void OccurrenceActions::changeOnly() {
    const auto ref = focused_ ? focused_() : std::nullopt;
    if (!ref) return;
    links_.waitAndPushScan();
    ScheduleTable& table = links_.env.table;
    const auto index = table.find(ref->key);
    if (!index) return;
    // The occurrence as it stands: its own change, if it has one, already applied.
    const ScheduleRecord& record = table.record(*index);
    const OccurrenceExceptions& ex = record.rules().exceptions;
    int change = -1;
    for (size_t i = 0; i < ex.changes.size(); ++i)
        if (ex.changes[i].day == DateOf(ref->day)) change = static_cast<int>(i);
    ScheduleRecord scratch;
    const ScheduleRecord& shown = AsOccurrence(record, change, scratch);
    DateValue day = DateOf(ref->day);
    if (change >= 0 && ex.changes[static_cast<size_t>(change)].newDay)
        day = *ex.changes[static_cast<size_t>(change)].newDay;

    QDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("OccurrenceDialog"));
    dialog.setWindowTitle(QStringLiteral("只修改这一次"));
    auto* form = new QFormLayout(&dialog);
    auto* dateEdit = new QDateEdit(ToQDate(day), &dialog);
    dateEdit->setObjectName(QStringLiteral("OccurrenceDate"));
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* timeEdit = new QTimeEdit(ToQTime(shown.date(Field::Time).value_or(0)), &dialog);
    timeEdit->setObjectName(QStringLiteral("OccurrenceTime"));
    timeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* subjectEdit = new QLineEdit(Q(shown.text(Field::Subject)), &dialog);
    subjectEdit->setObjectName(QStringLiteral("OccurrenceSubject"));
    auto* contentEdit = new QPlainTextEdit(Q(shown.text(Field::Content)), &dialog);
    contentEdit->setObjectName(QStringLiteral("OccurrenceContent"));
    form->addRow(QStringLiteral("这一次原定于:"),
                 new QLabel(Q(FormatDateSep(ref->day, DateSep())), &dialog));
    form->addRow(QStringLiteral("改到日期:"), dateEdit);
    form->addRow(QStringLiteral("时间:"), timeEdit);
    form->addRow(QStringLiteral("主题:"), subjectEdit);
    form->addRow(QStringLiteral("备注:"), contentEdit);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("修改"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return;

    OccurrenceChange c;
    c.newDay = FromQDate(dateEdit->date());
    c.newTime = FromQTime(timeEdit->time());
    c.subject = T(subjectEdit->text());
    // The pane keeps lines as LF; 内容 keeps them as CR LF.
    c.content = T(contentEdit->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    if (editor::ChangeOccurrence(links_.env, *ref, std::move(c)) && changed_) changed_();
}

}  // namespace quillet::views
