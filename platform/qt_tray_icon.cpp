#include "platform/qt_tray_icon.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QSystemTrayIcon>

namespace quillet {

QtTrayIcon::QtTrayIcon() : icon_(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (!handler_) return;
                         switch (reason) {
                             case QSystemTrayIcon::Trigger:
                                 handler_(TrayActivation::LeftClick);
                                 break;
                             case QSystemTrayIcon::Context:
                                 handler_(TrayActivation::RightClick);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 handler_(TrayActivation::DoubleClick);
                                 break;
                             case QSystemTrayIcon::MiddleClick:
                                 handler_(TrayActivation::MiddleClick);
                                 break;
                             case QSystemTrayIcon::Unknown:
                                 break;
                         }
                     });
}

QtTrayIcon::~QtTrayIcon() = default;

bool QtTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}
void QtTrayIcon::setIcon(const QIcon& icon) {
    plain_ = std::make_unique<QIcon>(icon);
    showIcon();
}

void QtTrayIcon::setWarning(bool on) {
    if (on == warning_) return;
    warning_ = on;
    showIcon();
}

void QtTrayIcon::showIcon() {
    const QIcon plain = plain_ ? *plain_ : QIcon();
    if (!warning_) {
        icon_->setIcon(plain);
        return;
    }
    // The program's icon with the style's warning sign over its lower right quarter, so the
    // icon stays recognisable while it warns.
    QPixmap canvas = plain.pixmap(64, 64);
    if (canvas.isNull()) {
        canvas = QPixmap(64, 64);
        canvas.fill(Qt::transparent);
    }
    const QPixmap sign =
        QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40);
    QPainter painter(&canvas);
    painter.drawPixmap(canvas.width() - 40, canvas.height() - 40, sign);
    painter.end();
    icon_->setIcon(QIcon(canvas));
}
void QtTrayIcon::setToolTip(const std::string& tip) {
    icon_->setToolTip(QString::fromStdString(tip));
}
void QtTrayIcon::setMenu(QMenu* menu) {
    icon_->setContextMenu(menu);
}
void QtTrayIcon::show() {
    icon_->show();
}
void QtTrayIcon::hide() {
    icon_->hide();
}
bool QtTrayIcon::isVisible() const {
    return icon_->isVisible();
}
void QtTrayIcon::setActivationHandler(std::function<void(TrayActivation)> handler) {
    handler_ = std::move(handler);
}

}  // namespace quillet
