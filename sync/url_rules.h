// Which server addresses the sync talks to: https anywhere, plain http only to this machine
// (a loopback address or localhost), and never an address carrying a user or password.
#pragma once

#include <QUrl>
#include <string>

namespace quillet::sync {

bool IsLoopbackHost(const QString& host);
// "" when the sync may use the address, else why not (a Chinese line for the user).
std::string CheckServerUrl(const QUrl& url);
// The address as the user typed it, read leniently (blanks trimmed); an invalid QUrl when it
// cannot be read.
QUrl ReadServerUrl(const std::string& text);

}  // namespace quillet::sync
