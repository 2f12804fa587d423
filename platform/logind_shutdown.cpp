#include "platform/logind_shutdown.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

namespace quillet {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
}  // namespace

LogindShutdownWatch::LogindShutdownWatch(QDBusConnection bus, QString service, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), service_(std::move(service)) {
    if (!bus_.isConnected()) {
        error_ = QStringLiteral("no message bus");
        return;
    }
    bus_.connect(service_, kPath, kInterface, QStringLiteral("PrepareForShutdown"), this,
                 SLOT(onPrepareForShutdown(bool)));
    bus_.connect(service_, kPath, kInterface, QStringLiteral("PrepareForSleep"), this,
                 SLOT(onPrepareForSleep(bool)));
    takeInhibitor();
}

LogindShutdownWatch::~LogindShutdownWatch() {
    release();
}

void LogindShutdownWatch::takeInhibitor() {
    if (fd_ >= 0) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("shutdown") << QStringLiteral("Quillet")
         << QStringLiteral("保存日程和设置") << QStringLiteral("delay");
    // A bounded wait at start-up: the login manager answers at once or not at all.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        error_ = reply.errorMessage();
        return;
    }
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().front());
    if (!descriptor.isValid()) {
        error_ = QStringLiteral("no inhibitor descriptor");
        return;
    }
    // The reply's descriptor closes with it; the inhibitor lasts as long as our copy.
    fd_ = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    error_.clear();
}

void LogindShutdownWatch::release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

void LogindShutdownWatch::onPrepareForShutdown(bool starting) {
    if (starting)
        emit shutdownStarting();
    else
        takeInhibitor();  // the shutdown was called off
}

void LogindShutdownWatch::onPrepareForSleep(bool starting) {
    // Going to sleep needs nothing: the files are written at every change and every scan.
    if (!starting) emit woke();
}

}  // namespace quillet
