// A private X server with a real window manager for the tests that need one: Xvfb on a free
// display and openbox on it, both started by the test and ended with it.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

namespace quillet::test {

class PrivateXServer {
  public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // Starts both and waits until the window manager runs; false, with why(), otherwise.
    bool start();
    QString display() const { return display_; }
    const std::string& why() const { return why_; }

  private:
    QTemporaryDir dir_;
    QProcess server_;
    QProcess manager_;
    QString display_;
    std::string why_;
};

// Runs xdotool on the private display; its output, or nothing when it failed.
std::optional<QString> XDoTool(const QStringList& arguments);

// The managed windows (x_stacking.cpp) from the bottom to the top of the stack, as the window
// manager lists them (_NET_CLIENT_LIST_STACKING); empty when it cannot be read.
std::vector<unsigned long> StackingOrder();
// Whether window a stands above window b in that order (both listed).
bool StandsAbove(unsigned long a, unsigned long b);

}  // namespace quillet::test
