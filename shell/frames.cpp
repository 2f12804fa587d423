#include "shell/frames.h"

#include <QCoreApplication>
#include <QDate>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace quillet::shell {

void SetUpFrame(QWidget* window, int width, int height, const QString& caption) {
    window->setFixedSize(width, height);
    window->setWindowTitle(caption);
    // Closing any of these windows only hides it; the program keeps every window to the end.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setAttribute(Qt::WA_QuitOnClose, false);
}

namespace {

// A quiet picture of our own for the search window (and, copied, the reminder window).
QPixmap MakeSearchPicture(int w, int h) {
    const QPixmap installed(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/pictures/search.png"));
    if (!installed.isNull()) return installed;
    QPixmap pixmap(w, h);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(214, 236, 214));
    g.setColorAt(1, QColor(166, 208, 178));
    p.fillRect(pixmap.rect(), g);
    p.setPen(QColor(255, 255, 255, 90));
    for (int x = -h; x < w; x += 24) p.drawLine(x, h, x + h, 0);
    return pixmap;
}

}  // namespace

SearchFrame::SearchFrame(QWidget* parent) : QWidget(parent) {
    SetUpFrame(this, 376, 334, QStringLiteral("按主题搜索日程"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    picture_ = MakeSearchPicture(376, 334);
}

void SearchFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), picture_);
}

MiniCalendarFrame::MiniCalendarFrame(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowOpacity(180.0 / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    sizeForLines(1);
}

int MiniCalendarFrame::HeightForLines(int lines) {
    int h = 172 + 13 * lines;
    if (h < 230) return 230;
    if (lines > 6) h += 12;
    return h;
}

void MiniCalendarFrame::sizeForLines(int lines, int maxHeight) {
    int h = HeightForLines(lines);
    if (maxHeight > 0 && h > maxHeight) h = maxHeight;
    setFixedSize(kWidth, h);
    QPainterPath path;
    path.addRoundedRect(QRectF(1, 1, kWidth - 1, h - 1), 3.5, 3.5);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void MiniCalendarFrame::showDay(const QStringList& header, const QStringList& records) {
    header_ = header;
    records_ = records;
    update();
}

void MiniCalendarFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // The header lines at their tops and heights, then the record lines 14 pixels apart.
    struct Line {
        int top, height, pixels;
    };
    static constexpr Line kHeader[4] = {{5, 33, 19}, {38, 50, 35}, {88, 25, 14}, {113, 24, 14}};
    QFont font = p.font();
    p.setPen(Qt::white);
    for (int i = 0; i < header_.size() && i < 4; ++i) {
        font.setPixelSize(kHeader[i].pixels);
        p.setFont(font);
        p.drawText(QRect(0, kHeader[i].top, width(), kHeader[i].height), Qt::AlignCenter,
                   header_[i]);
    }
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QColor(166, 166, 166));
    for (int i = 0; i < records_.size(); ++i)
        p.drawText(QRect(4, 161 + 14 * i, width() - 8, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   records_[i]);
}

}  // namespace quillet::shell
