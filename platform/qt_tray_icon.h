// QtTrayIcon: the notification-area icon as a QSystemTrayIcon.
#pragma once

#include <functional>
#include <memory>

#include "platform/tray_icon.h"

class QSystemTrayIcon;

namespace quillet {

class QtTrayIcon final : public TrayIcon {
  public:
    QtTrayIcon();
    ~QtTrayIcon() override;

    bool isAvailable() const override;
    void setIcon(const QIcon& icon) override;
    void setWarning(bool on) override;
    void setToolTip(const std::string& tip) override;
    void setMenu(QMenu* menu) override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    void setActivationHandler(std::function<void(TrayActivation)> handler) override;

  private:
    void showIcon();

    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QIcon> plain_;
    bool warning_ = false;
    std::function<void(TrayActivation)> handler_;
};

}  // namespace quillet
