// Which server addresses the sync talks to.
#include "sync/url_rules.h"

#include <QHostAddress>

namespace quillet::sync {

bool IsLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

std::string CheckServerUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return "服务器地址无法识别";
    if (!url.userInfo().isEmpty()) return "服务器地址中不能含有用户名或密码";
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https")) return "";
    if (scheme == QStringLiteral("http")) {
        if (IsLoopbackHost(url.host())) return "";
        return "只能使用 https 地址（本机的服务器除外）";
    }
    return "服务器地址必须以 https:// 开头";
}

QUrl ReadServerUrl(const std::string& text) {
    return QUrl(QString::fromStdString(text).trimmed(), QUrl::StrictMode);
}

}  // namespace quillet::sync
