#include "x_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <optional>

namespace quillet::test {

PrivateXServer::PrivateXServer() = default;

PrivateXServer::~PrivateXServer() {
    for (QProcess* p : {&manager_, &server_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

bool PrivateXServer::start() {
    for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            why_ = std::string(tool) + " is not installed";
            return false;
        }
    }
    if (!dir_.isValid()) {
        why_ = "no temporary folder";
        return false;
    }
    // Xvfb picks a free display itself and names it on its standard output.
    // 1280 x 800, or as large as QUILLET_TEST_SCREEN says (a run at 200 % needs twice that).
    QString size = QString::fromLocal8Bit(qgetenv("QUILLET_TEST_SCREEN"));
    if (size.isEmpty()) size = QStringLiteral("1280x800");
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), size + QStringLiteral("x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) {
        why_ = "Xvfb did not start";
        return false;
    }
    QDeadlineTimer deadline(15000);
    while (!server_.canReadLine() && !deadline.hasExpired() && server_.state() == QProcess::Running)
        server_.waitForReadyRead(200);
    const QString number = QString::fromLatin1(server_.readLine()).trimmed();
    if (number.isEmpty()) {
        why_ = "Xvfb named no display";
        return false;
    }
    display_ = QStringLiteral(":") + number;
    qputenv("DISPLAY", display_.toLatin1());

    // The window manager with nothing of the user's: its own home and configuration folders.
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    QDir(dir_.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir_.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("HOME"), dir_.path() + "/home");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path() + "/home/.config");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path() + "/run");
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::MergedChannels);
    manager_.start(QStringLiteral("openbox"), {});
    if (!manager_.waitForStarted(5000)) {
        why_ = "openbox did not start";
        return false;
    }
    // Running once it announces its desktops on the root window.
    while (!deadline.hasExpired()) {
        if (manager_.state() == QProcess::NotRunning) break;
        if (XDoTool({QStringLiteral("get_num_desktops")})) return true;
        QThread::msleep(100);
    }
    why_ = "openbox did not come up";
    return false;
}

std::optional<QString> XDoTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

}  // namespace quillet::test
