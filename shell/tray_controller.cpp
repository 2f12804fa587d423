#include "shell/tray_controller.h"

#include <QAction>

#include "lifecycle/names.h"
#include "platform/tray_icon.h"
#include "shell/app_icon.h"

namespace quillet::shell {

using namespace quillet::lifecycle;

TrayController::TrayController(TrayIcon& tray, Actions actions, QObject* parent)
    : QObject(parent), tray_(tray), actions_(std::move(actions)) {
    menu_.setObjectName(QStringLiteral("trayMenu"));
    menu_.addAction(QStringLiteral("取消菜单"));
    menu_.addSeparator();
    menu_.addAction(QStringLiteral("显示台历"), this, [this] {
        if (actions_.showDeskCalendar) actions_.showDeskCalendar();
    });
    menu_.addSeparator();
    pauseAll_ = menu_.addAction(QStringLiteral("暂停所有提醒"));
    pauseAll_->setCheckable(true);
    // The switch decides: the action's own flip of its check is overruled by what it announces.
    connect(pauseAll_, &QAction::triggered, this, [this] {
        if (actions_.pauseAll) actions_.pauseAll();
    });
    menu_.addAction(QStringLiteral("退出Quillet"), this, [this] {
        if (actions_.exit) actions_.exit();
    });
}

void TrayController::setPauseAllTicked(bool on) {
    pauseAll_->setChecked(on);
}

bool TrayController::show() {
    if (!tray_.isAvailable()) {
        shown_ = false;
        return false;
    }
    tray_.setIcon(AppIcon());
    tray_.setToolTip(std::string(kTrayTip));
    tray_.setMenu(&menu_);
    tray_.setActivationHandler([this](TrayActivation how) {
        if (how == TrayActivation::LeftClick && actions_.open) actions_.open();
    });
    tray_.show();
    shown_ = true;
    return true;
}

void TrayController::hide() {
    tray_.hide();
    shown_ = false;
}

std::string TrayController::tip() const {
    std::string tip(kTrayTip);
    if (!saveError_.empty()) tip += "\n保存失败：" + saveError_;
    if (!syncNote_.empty()) tip += "\n" + syncNote_;
    return tip;
}

void TrayController::setSaveFailure(const std::string& error) {
    // Set whether or not the icon is shown: it may come back with the state it had.
    if (error.empty() && saveError_.empty()) return;
    saveError_ = error;
    tray_.setWarning(!error.empty());
    tray_.setToolTip(tip());
}

void TrayController::setSyncNote(const std::string& note) {
    syncNote_ = note;
    if (shown_) tray_.setToolTip(tip());
}

}  // namespace quillet::shell
