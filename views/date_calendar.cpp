#include "views/date_calendar.h"

#include <QCalendarWidget>
#include <QDateEdit>

namespace quillet::views {

QLocale InterfaceLocale() {
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

void StyleDateCalendar(QCalendarWidget& calendar) {
    calendar.setLocale(InterfaceLocale());
    calendar.setFirstDayOfWeek(Qt::Monday);
    calendar.setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar.setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    calendar.setGridVisible(false);
}

void UseInterfaceCalendar(QDateEdit& edit) {
    edit.setLocale(InterfaceLocale());
    auto* calendar = new QCalendarWidget(&edit);
    StyleDateCalendar(*calendar);
    edit.setCalendarWidget(calendar);
}

}  // namespace quillet::views
