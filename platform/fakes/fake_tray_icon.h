// FakeTrayIcon: keeps the icon's state for tests and lets them click it.
#pragma once

#include <functional>
#include <string>

#include "platform/tray_icon.h"

namespace quillet {

class FakeTrayIcon final : public TrayIcon {
  public:
    bool isAvailable() const override { return available; }
    void setIcon(const QIcon&) override { iconSet = true; }
    void setWarning(bool on) override { warning = on; }
    void setToolTip(const std::string& tip) override { toolTip = tip; }
    void setMenu(QMenu* m) override { menu = m; }
    void show() override {
        ++showCount;
        visible = true;
    }
    void hide() override {
        ++hideCount;
        visible = false;
    }
    bool isVisible() const override { return visible; }
    void setActivationHandler(std::function<void(TrayActivation)> h) override {
        handler = std::move(h);
    }

    // Simulates a click on the icon.
    void activate(TrayActivation how) {
        if (handler) handler(how);
    }

    bool available = true;
    bool iconSet = false;
    bool warning = false;
    bool visible = false;
    int showCount = 0;
    int hideCount = 0;
    std::string toolTip;
    QMenu* menu = nullptr;
    std::function<void(TrayActivation)> handler;
};

}  // namespace quillet
