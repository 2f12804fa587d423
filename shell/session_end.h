// SessionEnd: the end of the session reaches the program as the exit command does: SIGTERM and
// SIGHUP, and (for the installed program) the login manager's announcement of a shutdown or
// logout, which it delays through an inhibitor until the table, vq.ini and the day notes are
// written. The same watch's wake from sleep makes the main window scan at once.
#pragma once

#include <QObject>
#include <memory>

namespace quillet {
class ExitSignals;
class LogindShutdownWatch;
}  // namespace quillet

namespace quillet::shell {

class MainWindow;

// The application ends when the main window asks for it, after its final writes, whatever
// windows are still open. (QCoreApplication::quit() first tries to close every window and
// gives up when one is still visible afterwards, which left the program running, unseen, on
// a real desktop when a reminder window was up.)
void EndApplicationOnRequest(MainWindow& window);

class SessionEnd : public QObject {
    Q_OBJECT
  public:
    // watchLoginManager: also hold a delay inhibitor on the system bus's login manager.
    SessionEnd(MainWindow& window, bool watchLoginManager, QObject* parent = nullptr);
    ~SessionEnd() override;

  private:
    void end();

    MainWindow& window_;
    std::unique_ptr<ExitSignals> signals_;
    std::unique_ptr<LogindShutdownWatch> logind_;
};

}  // namespace quillet::shell
