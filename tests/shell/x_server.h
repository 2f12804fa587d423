// A private X server with a real window manager for the tests that need one: Xvfb on a free
// display and openbox on it, both started by the test and ended with it.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <string>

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

}  // namespace quillet::test
