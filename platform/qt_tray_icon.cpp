#include "platform/qt_tray_icon.h"

#include <QIcon>
#include <QMenu>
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
    icon_->setIcon(icon);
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
