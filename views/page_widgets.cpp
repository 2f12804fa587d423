#include "views/page_widgets.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QPainter>
#include <QRadialGradient>
#include <QWidgetAction>
#include <array>

#include "views/date_calendar.h"

namespace quillet::views {

QDate ToQDate(DateValue day) {
    const CivilDate c = DecodeDate(day);
    return QDate(c.year, c.month, c.day);
}

DateValue FromQDate(const QDate& date) {
    return EncodeDate(date.year(), date.month(), date.day());
}

QToolButton* FlatButton(const char* name, const QString& caption, const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

void SetTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::ButtonText, colour);
        p.setColor(g, QPalette::WindowText, colour);
    }
    w->setPalette(p);
}

namespace {

QPixmap DrawDot(DayDot dot) {
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    if (dot == DayDot::None) return picture;
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor core = ToQColor(DotColour(dot));
    // A lit disc: the core colour, lighter towards the upper left, darker at the rim.
    QRadialGradient g(QPointF(5.5, 5.0), 7.5);
    g.setColorAt(0.0, core.lighter(135));
    g.setColorAt(0.55, core);
    g.setColorAt(1.0, core.darker(130));
    p.setPen(QPen(core.darker(150), 0.8));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.0, 1.0, 12.0, 12.0));
    return picture;
}

}  // namespace

const QPixmap& DotPicture(DayDot dot) {
    static const std::array<QPixmap, 5> pictures = {DrawDot(DayDot::None), DrawDot(DayDot::Yellow),
                                                    DrawDot(DayDot::LightRed), DrawDot(DayDot::Red),
                                                    DrawDot(DayDot::DarkRed)};
    return pictures[static_cast<size_t>(dot)];
}

DatePopupButton::DatePopupButton(const char* name, const QString& hint, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QString::fromLatin1(name));
    setAutoRaise(true);
    if (!hint.isEmpty()) setToolTip(hint);
    // All of it is the drop-down arrow, drawn as large as the button: no empty face beside it.
    setPopupMode(QToolButton::InstantPopup);
    setArrowType(Qt::DownArrow);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    setFixedWidth(22);
    popup_ = new QMenu(this);
    calendar_ = new QCalendarWidget;
    calendar_->setObjectName(QString::fromLatin1(name) + QStringLiteral("Calendar"));
    StyleDateCalendar(*calendar_);
    auto* action = new QWidgetAction(popup_);
    action->setDefaultWidget(calendar_);
    popup_->addAction(action);
    setMenu(popup_);
    connect(popup_, &QMenu::aboutToShow, this, [this] {
        emit opening();
        if (date_.isValid()) calendar_->setSelectedDate(date_);
    });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) {
        popup_->close();
        date_ = d;
        emit picked(d);
    });
}

QFont PageFont(int pixelSize) {
    QFont font;
    // 宋体 is not on this system; the serif CJK face is its counterpart, then any CJK face.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace quillet::views
