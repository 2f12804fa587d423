#include "platform/logind_power.h"

#include <QDBusMessage>

namespace quillet {

QString LogindMethodFor(PowerAction action) {
    switch (action) {
        case PowerAction::Reboot:
            return QStringLiteral("Reboot");
        case PowerAction::PowerOff:
            return QStringLiteral("PowerOff");
        case PowerAction::None:
            break;
    }
    return {};
}

LogindPower::LogindPower(QDBusConnection bus, QString service)
    : bus_(std::move(bus)), service_(std::move(service)) {}

bool LogindPower::request(PowerAction action) {
    const QString method = LogindMethodFor(action);
    if (method.isEmpty()) {
        error_ = QStringLiteral("这些标志没有对应的关机请求");
        return false;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(service_, QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"), method);
    call << false;  // interactive: never ask for a password
    // A bounded wait: the login manager answers at once or not at all.
    const QDBusMessage reply = bus_.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        error_ = reply.errorMessage();
        return false;
    }
    error_.clear();
    return true;
}

bool LogindPower::shutdownComputer(uint32_t flags) {
    return request(PowerActionForFlags(flags));
}

void LogindPower::powerOffComputer() {
    request(PowerActionForFlags(kShutdownFlagsPowerOff));
}

}  // namespace quillet
