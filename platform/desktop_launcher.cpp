#include "platform/desktop_launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "core/text.h"

namespace quillet {

LaunchResult DesktopLauncher::openWebAddress(const std::string& address) {
    if (!IsAllowedWebAddress(address))
        return {false, "refused: only http and https addresses are opened: " + address};
    const QUrl url(QString::fromStdString(Trim(address)), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {false, "not a valid web address: " + address};
    if (!QDesktopServices::openUrl(url)) return {false, "the desktop could not open " + address};
    return {true, {}};
}

LaunchResult DesktopLauncher::openDocument(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) return {false, "no such file: " + path};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
        return {false, "the desktop could not open " + path};
    return {true, {}};
}

LaunchResult DesktopLauncher::startProgram(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.exists()) return {false, "no such program: " + path};
    if (!info.isFile() || !info.isExecutable()) return {false, "not an executable file: " + path};
    // The path is the whole program name: no shell, no splitting at blanks.
    if (!QProcess::startDetached(info.absoluteFilePath(), {}))
        return {false, "the program could not be started: " + path};
    return {true, {}};
}

}  // namespace quillet
