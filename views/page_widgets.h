// Small pieces the calendar pages build their controls from: flat buttons, text colours, the
// date conversions between QDate and DateValue, the dot pictures of the day buttons and the
// texts between UTF-8 and QString.
#pragma once

#include <QColor>
#include <QDate>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QString>
#include <QToolButton>

class QCalendarWidget;
class QMenu;
#include <string>
#include <string_view>

#include "commands/month_page_model.h"
#include "core/date_value.h"

namespace quillet::views {

inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string T(const QString& text) {
    return text.toStdString();
}
inline QColor ToQColor(const Rgb& c) {
    return QColor(c.red, c.green, c.blue);
}

QDate ToQDate(DateValue day);
DateValue FromQDate(const QDate& date);

// A flat button with a designer name, a caption and an optional hint.
QToolButton* FlatButton(const char* name, const QString& caption, const QString& hint = {});
// The caption colour of a button or label (the disabled look stays the style's).
void SetTextColour(QWidget* w, const QColor& colour);

// The 14 x 14 dot of a day button: a filled, anti-aliased disc in the dot's colour with
// transparent corners (all transparent for DayDot::None). Drawn once per kind.
const QPixmap& DotPicture(DayDot dot);

// The 宋体-style face the calendar pages use, 14 or 12 pixels high.
QFont PageFont(int pixelSize);

// A date picker that is only its drop-down button, with the program's calendar in Chinese as
// its pop-up: the same on every page. A click opens the calendar.
class DatePopupButton : public QToolButton {
    Q_OBJECT
  public:
    explicit DatePopupButton(const char* name, const QString& hint = {}, QWidget* parent = nullptr);
    QDate date() const { return date_; }
    // The date the calendar opens on; no signal.
    void setDate(const QDate& date) { date_ = date; }
    QCalendarWidget* calendar() const { return calendar_; }
    QMenu* popup() const { return popup_; }

  signals:
    // The calendar is about to open (on date() as it is after this signal).
    void opening();
    // The user picked a day in the calendar (the pop-up is closed by then).
    void picked(const QDate& date);

  private:
    QDate date_;
    QCalendarWidget* calendar_ = nullptr;
    QMenu* popup_ = nullptr;
};

}  // namespace quillet::views
