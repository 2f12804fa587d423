#include "platform/desktop_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "core/text.h"

namespace quillet {

LaunchResult DesktopLauncher::openWebAddress(const std::string& address) {
    if (!IsAllowedWebAddress(address))
        return {false, "只打开 http 和 https 网址，已拒绝: " + address};
    const QUrl url(QString::fromStdString(Trim(address)), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {false, "网址无效: " + address};
    if (!QDesktopServices::openUrl(url)) return {false, "桌面无法打开: " + address};
    return {true, {}};
}

LaunchResult DesktopLauncher::openDocument(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) return {false, "找不到文件: " + path};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return {false, "桌面无法打开: " + path};
    return {true, {}};
}

LaunchResult DesktopLauncher::startProgram(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) return {false, "找不到程序: " + path};
    if (!info.isFile() || !info.isExecutable()) return {false, "不是可执行的文件: " + path};
    // The path is the whole program name: no shell, no splitting at blanks.
    if (!QProcess::startDetached(info.absoluteFilePath(), {}))
        return {false, "无法启动程序: " + path};
    return {true, {}};
}

}  // namespace quillet
