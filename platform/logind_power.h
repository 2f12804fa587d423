// LogindPower: asks the login manager (logind, over the system bus) to power off or restart.
// Never interactive: without the right to do so the request is simply refused.
#pragma once

#include <QDBusConnection>
#include <QString>

#include "platform/power.h"

namespace quillet {

// The login manager's method for the request: "PowerOff", "Reboot", or empty for none.
QString LogindMethodFor(PowerAction action);

class LogindPower final : public Power {
  public:
    // The bus and service can be replaced by a test bus with a stand-in manager.
    explicit LogindPower(QDBusConnection bus = QDBusConnection::systemBus(),
                         QString service = QStringLiteral("org.freedesktop.login1"));

    bool shutdownComputer(uint32_t flags) override;
    void powerOffComputer() override;

    // The error of the last refused request.
    const QString& lastError() const { return error_; }

  private:
    bool request(PowerAction action);

    QDBusConnection bus_;
    QString service_;
    QString error_;
};

}  // namespace quillet
