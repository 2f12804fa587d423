#include "shell/session_end.h"

#include <QCoreApplication>

#include "platform/exit_signals.h"
#include "platform/logind_shutdown.h"
#include "shell/main_window.h"

namespace quillet::shell {

void EndApplicationOnRequest(MainWindow& window) {
    QObject::connect(
        &window, &MainWindow::terminateRequested, &window, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
}

SessionEnd::SessionEnd(MainWindow& window, bool watchLoginManager, QObject* parent)
    : QObject(parent), window_(window), signals_(std::make_unique<ExitSignals>()) {
    connect(signals_.get(), &ExitSignals::received, this, [this](int) { end(); });
    if (watchLoginManager) {
        logind_ = std::make_unique<LogindShutdownWatch>();
        connect(logind_.get(), &LogindShutdownWatch::shutdownStarting, this, [this] { end(); });
        // Woken from sleep: what fell due meanwhile comes now, not at the next interval.
        connect(logind_.get(), &LogindShutdownWatch::woke, &window_, &MainWindow::scanNow);
    }
}

SessionEnd::~SessionEnd() = default;

void SessionEnd::end() {
    // Every write happens inside endSession; only then may the shutdown go on.
    window_.endSession();
    if (logind_) logind_->release();
}

}  // namespace quillet::shell
