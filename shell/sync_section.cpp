#include "shell/sync_section.h"

#include <QGridLayout>
#include <QLabel>

#include "core/text.h"
#include "shell/sync_control.h"

namespace quillet::shell {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
std::string S(const QString& s) {
    return s.toStdString();
}
}  // namespace

SyncSection::SyncSection(QWidget* parent) : QGroupBox(QStringLiteral("日历同步"), parent) {
    setObjectName(QStringLiteral("syncSection"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(2);
    server_ = new QLineEdit(this);
    server_->setObjectName(QStringLiteral("syncServerEdit"));
    server_->setPlaceholderText(QStringLiteral("https://…"));
    server_->setToolTip(
        QStringLiteral("只能使用 https 地址；本机的服务器也可以用 http://127.0.0.1:端口/"));
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("syncUserEdit"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("syncPasswordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(QStringLiteral("存入密钥存储"));
    password_->setToolTip(QStringLiteral("密码只存入桌面的密钥存储，不写入任何文件"));
    calendar_ = new QComboBox(this);
    calendar_->setObjectName(QStringLiteral("syncCalendarBox"));
    calendar_->setMinimumContentsLength(8);
    find_ = new QPushButton(QStringLiteral("查找日历"), this);
    find_->setObjectName(QStringLiteral("syncFindButton"));
    syncNow_ = new QPushButton(QStringLiteral("立即同步"), this);
    syncNow_->setObjectName(QStringLiteral("syncNowButton"));
    minutes_ = new QSpinBox(this);
    minutes_->setObjectName(QStringLiteral("syncMinutesSpin"));
    minutes_->setRange(kSyncMinutesMin, kSyncMinutesMax);
    minutes_->setSingleStep(5);
    minutes_->setValue(kSyncMinutesDefault);
    minutes_->setSuffix(QStringLiteral(" 分钟"));
    on_ = new QCheckBox(QStringLiteral("启用同步"), this);
    on_->setObjectName(QStringLiteral("syncOnBox"));

    // Two rows, so that the page grows as little as it can: the account, then the calendar
    // and the sync itself.
    // Each label is its field's buddy: the field's name for a screen reader, and Alt with
    // the letter moves to it.
    auto label = [this](const char* caption, QWidget* field) {
        auto* l = new QLabel(QString::fromUtf8(caption), this);
        l->setBuddy(field);
        return l;
    };
    g->addWidget(label("服务器(&V):", server_), 0, 0);
    g->addWidget(server_, 0, 1, 1, 3);
    g->addWidget(label("用户名:", user_), 0, 4);
    g->addWidget(user_, 0, 5);
    g->addWidget(label("密码:", password_), 0, 6);
    g->addWidget(password_, 0, 7, 1, 2);
    g->addWidget(label("日历:", calendar_), 1, 0);
    g->addWidget(calendar_, 1, 1);
    g->addWidget(find_, 1, 2);
    g->addWidget(on_, 1, 3);
    g->addWidget(label("间隔:", minutes_), 1, 4);
    g->addWidget(minutes_, 1, 5);
    g->addWidget(syncNow_, 1, 6, 1, 3);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 2);
    g->setColumnStretch(7, 2);

    connect(server_, &QLineEdit::editingFinished, this, [this] { takeControls(); });
    connect(user_, &QLineEdit::editingFinished, this, [this] { takeControls(); });
    connect(password_, &QLineEdit::editingFinished, this, [this] { takePassword(); });
    connect(calendar_, &QComboBox::activated, this, [this] { takeControls(); });
    connect(minutes_, &QSpinBox::valueChanged, this, [this] { takeControls(); });
    connect(on_, &QCheckBox::toggled, this, [this] { takeControls(); });
    connect(find_, &QPushButton::clicked, this, [this] {
        takePassword();
        takeControls();
        if (onFindCalendars) onFindCalendars();
    });
    connect(syncNow_, &QPushButton::clicked, this, [this] {
        takePassword();
        takeControls();
        if (onSyncNow) onSyncNow();
    });
}

void SyncSection::load(const SyncSettings& s) {
    loading_ = true;
    accepted_ = s;
    server_->setText(Q(s.server));
    user_->setText(Q(s.user));
    calendar_->clear();
    if (!s.calendarUrl.empty())
        calendar_->addItem(Q(s.calendarName.empty() ? s.calendarUrl : s.calendarName),
                           Q(s.calendarUrl));
    minutes_->setValue(s.minutes);
    on_->setChecked(s.on);
    loading_ = false;
}

void SyncSection::setCalendars(const std::vector<CalendarChoice>& calendars) {
    loading_ = true;
    const QString chosen = Q(accepted_.calendarUrl);
    calendar_->clear();
    for (const CalendarChoice& c : calendars)
        calendar_->addItem(Q(c.displayName.empty() ? c.url : c.displayName), Q(c.url));
    const int at = calendar_->findData(chosen);
    calendar_->setCurrentIndex(at >= 0 ? at : 0);
    loading_ = false;
    takeControls();
}

void SyncSection::takeControls() {
    if (loading_) return;
    SyncSettings next = accepted_;
    const std::string server = Trim(S(server_->text()));
    std::string refused;
    if (server != accepted_.server) {
        const std::string problem = server.empty() ? "" : SyncAddressProblem(server);
        if (problem.empty())
            next.server = server;
        else if (server != refusedServer_)  // each refused address is said once
            refused = "不能使用这个服务器地址：" + problem;
        refusedServer_ = problem.empty() ? "" : server;
    }
    next.user = Trim(S(user_->text()));
    next.calendarUrl = S(calendar_->currentData().toString());
    next.calendarName = next.calendarUrl.empty() ? "" : S(calendar_->currentText());
    next.minutes = minutes_->value();
    next.on = on_->isChecked();
    // The sync can only be on with a usable address, a user and a calendar.
    if (next.on && (next.server.empty() || next.server != server || next.user.empty() ||
                    next.calendarUrl.empty())) {
        if (refused.empty())
            refused = "请先填写可用的服务器地址和用户名，并用“查找日历”选择要同步的日历。";
        next.on = false;
        loading_ = true;
        on_->setChecked(false);
        loading_ = false;
    }
    const bool changed = !(next == accepted_);
    accepted_ = next;
    if (!refused.empty() && onRefused) onRefused(refused);
    if (changed && onChanged) onChanged();
}

void SyncSection::takePassword() {
    const std::string typed = S(password_->text());
    if (typed.empty()) return;
    password_->clear();
    // The account the password belongs to comes first; without one it belongs to nobody.
    takeControls();
    if (accepted_.server.empty() || accepted_.user.empty()) {
        if (onRefused) onRefused("请先填写可用的服务器地址和用户名，再输入密码。");
        return;
    }
    if (onPassword) onPassword(typed);
}

}  // namespace quillet::shell
