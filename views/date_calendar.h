// The calendar every date pop-up of the program shows, in the interface's language whatever
// the system's locale: Chinese month and weekday names, weeks from Monday, no week numbers.
#pragma once

#include <QLocale>

class QCalendarWidget;
class QDateEdit;

namespace quillet::views {

// The locale of the interface: Chinese as written in China.
QLocale InterfaceLocale();

// Makes a calendar look as every date pop-up of the program does.
void StyleDateCalendar(QCalendarWidget& calendar);

// A date edit whose pop-up is such a calendar.
void UseInterfaceCalendar(QDateEdit& edit);

}  // namespace quillet::views
