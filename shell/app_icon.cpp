#include "shell/app_icon.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QPixmap>

namespace quillet::shell {

namespace {
// A quill over a calendar page, in the program's blue.
QPixmap DrawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 96, 176));
    p.drawRoundedRect(QRectF(2 * s, 4 * s, 28 * s, 26 * s), 4 * s, 4 * s);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5 * s, 11 * s, 22 * s, 16 * s));
    p.setBrush(QColor(220, 60, 60));
    p.drawRect(QRectF(2 * s, 4 * s, 28 * s, 5 * s));
    p.setPen(QPen(QColor(40, 96, 176), 2.2 * s, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10 * s, 24 * s), QPointF(22 * s, 14 * s));
    return pixmap;
}
}  // namespace

QIcon AppIcon() {
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/vq.png");
    if (QFile::exists(installed)) {
        QIcon icon(installed);
        if (!icon.isNull()) return icon;
    }
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) icon.addPixmap(DrawIcon(size));
    return icon;
}

}  // namespace quillet::shell
