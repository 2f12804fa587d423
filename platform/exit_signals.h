// ExitSignals: SIGTERM and SIGHUP, which a logout, a shutdown or a closing terminal send,
// turned into a Qt signal on the user-interface thread, so that the program ends with its
// final writes instead of at once. The handler only writes the signal's number into a pipe
// (nothing else is safe inside a signal handler); a socket notifier reads it in the event loop.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillet {

class ExitSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers. One object at a time; the old handlers come back when it goes.
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    bool installed() const { return notifier_ != nullptr; }

  signals:
    void received(int signalNumber);

  private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace quillet
