#include "platform/socket_beacons.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace quillet {

namespace {

// A copy that is alive accepts at once; a dead one leaves a socket file that refuses.
constexpr int kConnectTimeoutMs = 1000;

bool ConnectTo(QLocalSocket& socket, const QString& path) {
    socket.connectToServer(path);
    return socket.waitForConnected(kConnectTimeoutMs);
}

}  // namespace

struct SocketBeacons::Held {
    std::unique_ptr<QLocalServer> server;
    std::function<void()> onCloseRequest;
};

SocketBeacons::SocketBeacons(QString runtimeDir) : runtimeDir_(std::move(runtimeDir)) {
    if (runtimeDir_.isEmpty())
        runtimeDir_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SocketBeacons::~SocketBeacons() = default;

QString SocketBeacons::socketPath(const std::string& title) const {
    // Titles hold Chinese text and blanks; a hash keeps the name short and safe for any file
    // system, and within the length limit of a socket address.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(title), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return runtimeDir_ + "/quillet-" + QString::fromLatin1(hash);
}

bool SocketBeacons::claim(const std::string& title, std::function<void()> onCloseRequest) {
    if (auto it = held_.find(title); it != held_.end()) {
        it->second->onCloseRequest = std::move(onCloseRequest);
        return true;
    }
    const QString path = socketPath(title);
    auto held = std::make_unique<Held>();
    held->server = std::make_unique<QLocalServer>();
    // No socket options: with them Qt binds elsewhere and renames over the target, which would
    // silently steal a live copy's title. A plain bind fails when the name is taken, and the
    // runtime folder is the user's own already.
    held->onCloseRequest = std::move(onCloseRequest);
    if (!held->server->listen(path)) {
        QLocalSocket probe;
        if (ConnectTo(probe, path)) return false;  // a live copy holds it
        // Left behind by a copy that died: take it over.
        QLocalServer::removeServer(path);
        if (!held->server->listen(path)) return false;
    }
    QLocalServer* server = held->server.get();
    Held* owner = held.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, owner] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, owner, server] {
                const QByteArray message = peer->readAll();
                if (!message.contains(QByteArray(kBeaconCloseMessage).trimmed())) return;
                // Run the owner's handler after this signal has returned: it may well give the
                // title up, which deletes the server that sent it.
                QPointer<QLocalServer> alive(server);
                QTimer::singleShot(0, [alive, owner] {
                    if (alive && owner->onCloseRequest) owner->onCloseRequest();
                });
            });
        }
    });
    held_[title] = std::move(held);
    return true;
}

void SocketBeacons::release(const std::string& title) {
    auto it = held_.find(title);
    if (it == held_.end()) return;
    it->second->server->close();  // removes the socket file
    held_.erase(it);
}

bool SocketBeacons::exists(const std::string& title) {
    if (held_.count(title)) return true;
    QLocalSocket probe;
    const bool alive = ConnectTo(probe, socketPath(title));
    probe.abort();
    return alive;
}

bool SocketBeacons::postClose(const std::string& title) {
    if (auto it = held_.find(title); it != held_.end()) {
        auto handler = it->second->onCloseRequest;
        if (handler) QTimer::singleShot(0, handler);
        return true;
    }
    QLocalSocket socket;
    if (!ConnectTo(socket, socketPath(title))) return false;
    socket.write(kBeaconCloseMessage);
    const bool sent = socket.waitForBytesWritten(kConnectTimeoutMs) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    return sent;
}

}  // namespace quillet
