#include "platform/pump_delay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace quillet {

void PumpDelay(int32_t ms, const Clock& clock, const std::function<void()>& sleepStep) {
    if (ms <= 0) return;
    const uint32_t start = clock.tickCount();
    // Unsigned subtraction keeps the elapsed time right across the counter's wrap-around.
    while (static_cast<uint32_t>(clock.tickCount() - start) < static_cast<uint32_t>(ms)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        sleepStep();
    }
}

void PumpDelay(int32_t ms, const Clock& clock) {
    PumpDelay(ms, clock, [] { QThread::msleep(10); });
}

}  // namespace quillet
