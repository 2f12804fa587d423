#include "tools/assets/pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace quillet::assets {

namespace {

const QColor kBlue(40, 96, 176);
const QColor kRed(214, 64, 58);
const QColor kInk(34, 44, 66);

// The quill as a path in a 100 x 100 box, nib at the lower left.
QPainterPath QuillPath() {
    QPainterPath p;
    p.moveTo(14, 88);                   // nib
    p.cubicTo(30, 62, 52, 30, 90, 8);   // spine, outer edge
    p.cubicTo(84, 30, 70, 52, 44, 70);  // vane, down the far side
    p.cubicTo(34, 76, 24, 80, 14, 88);
    p.closeSubpath();
    return p;
}

void DrawQuill(QPainter& p, const QRectF& box, const QColor& vane, const QColor& spine) {
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 100.0, box.height() / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(vane);
    p.drawPath(QuillPath());
    // Barbs: light cuts across the vane.
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 7; ++i) {
        const double t = 0.25 + i * 0.1;
        const QPointF on(14 + 76 * t, 88 - 80 * t);
        p.drawLine(on, on + QPointF(-6 + 3 * t, 9 - 2 * t));
    }
    p.setPen(QPen(spine, 2.4, Qt::SolidLine, Qt::RoundCap));
    QPainterPath shaft;
    shaft.moveTo(12, 90);
    shaft.cubicTo(30, 62, 52, 30, 90, 8);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shaft);
    p.restore();
}

// A calendar page: red binding strip, white sheet, a grid of days.
void DrawCalendarPage(QPainter& p, const QRectF& r, double scale) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(r.translated(1.2 * scale, 1.6 * scale), 6 * scale, 6 * scale);
    p.setBrush(Qt::white);
    p.drawRoundedRect(r, 6 * scale, 6 * scale);
    QPainterPath top;
    top.addRoundedRect(QRectF(r.left(), r.top(), r.width(), r.height() * 0.26), 6 * scale,
                       6 * scale);
    QPainterPath square;
    square.addRect(QRectF(r.left(), r.top() + r.height() * 0.13, r.width(), r.height() * 0.13));
    p.setBrush(kRed);
    p.drawPath(top.united(square));
    // Rings.
    p.setBrush(QColor(240, 240, 240));
    for (double x : {0.3, 0.7})
        p.drawEllipse(QPointF(r.left() + r.width() * x, r.top() + r.height() * 0.08), 2.6 * scale,
                      2.6 * scale);
    // Day cells.
    p.setBrush(QColor(196, 210, 236));
    const double cw = r.width() / 5.0, ch = r.height() * 0.62 / 3.0;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
            const QRectF cell(r.left() + cw * (0.6 + col * 1.0),
                              r.top() + r.height() * 0.33 + ch * row, cw * 0.62, ch * 0.6);
            p.setBrush(row == 1 && col == 2 ? kBlue : QColor(196, 210, 236));
            p.drawRoundedRect(cell, 1.2 * scale, 1.2 * scale);
        }
    p.restore();
}

QImage Canvas(int w, int h, bool alpha = false) {
    QImage image(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(alpha ? Qt::transparent : Qt::white);
    return image;
}

// Deterministic sprinkle of soft dots: a fixed linear congruential sequence, never the clock.
void Sprinkle(QPainter& p, const QRect& area, int count, const QColor& colour, uint32_t seed) {
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    };
    p.save();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const double x = area.left() + next() * area.width();
        const double y = area.top() + next() * area.height();
        const double r = 1.0 + next() * 3.0;
        QColor c = colour;
        c.setAlphaF(colour.alphaF() * (0.4 + 0.6 * next()));
        p.setBrush(c);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    p.restore();
}

QFont LatinFont(int pixels, bool bold) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace

QImage DrawAppIcon(int size) {
    QImage image = Canvas(size, size, true);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size / 64.0;
    DrawCalendarPage(p, QRectF(5 * s, 9 * s, 44 * s, 48 * s), s);
    DrawQuill(p, QRectF(22 * s, 2 * s, 40 * s, 52 * s), QColor(56, 120, 200), kInk);
    return image;
}

QImage DrawBanner(int number) {
    struct Style {
        QColor from, to;
        const char* title;
        const char* line;
    };
    static const Style kStyles[kBannerCount] = {
        {QColor(26, 60, 118), QColor(80, 146, 208), "Quillet", "every reminder, right on time"},
        {QColor(116, 38, 40), QColor(210, 108, 72), "Quillet",
         "lunar dates, solar terms, festivals"},
        {QColor(28, 96, 58), QColor(106, 186, 118), "Quillet", "a desk calendar with your notes"},
    };
    const Style& st = kStyles[(number - 1 + kBannerCount) % kBannerCount];
    constexpr int W = 669, H = 36;
    QImage image = Canvas(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, W, 0);
    g.setColorAt(0, st.from);
    g.setColorAt(1, st.to);
    p.fillRect(image.rect(), g);
    // Gentle waves across the strip.
    p.setPen(QPen(QColor(255, 255, 255, 36), 1.2));
    for (int k = 0; k < 3; ++k) {
        QPainterPath wave;
        wave.moveTo(0, 12 + 8 * k);
        for (int x = 0; x <= W; x += 6)
            wave.lineTo(x, 12 + 8 * k + 4 * std::sin((x + 40 * k * number) / 38.0));
        p.drawPath(wave);
    }
    Sprinkle(p, QRect(300, 0, W - 300, H), 40, QColor(255, 255, 255, 70), 17u * number);
    DrawCalendarPage(p, QRectF(10, 5, 24, 27), 0.5);
    DrawQuill(p, QRectF(20, 1, 20, 28), QColor(255, 255, 255, 230), QColor(20, 30, 50));
    p.setPen(Qt::white);
    p.setFont(LatinFont(20, true));
    p.drawText(QRect(50, 0, 120, H), Qt::AlignVCenter | Qt::AlignLeft, st.title);
    p.setFont(LatinFont(14, false));
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRect(150, 0, 500, H), Qt::AlignVCenter | Qt::AlignLeft, st.line);
    return image;
}

QImage DrawSearchBackground() {
    constexpr int W = 376, H = 334;
    QImage image = Canvas(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Money green, pale enough for black text on top.
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, QColor(226, 240, 222));
    g.setColorAt(1, QColor(192, 220, 192));
    p.fillRect(image.rect(), g);
    // A faint ruled-paper pattern.
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    for (int y = 20; y < H; y += 18) p.drawLine(0, y, W, y);
    // Watermark quill in the lower right corner.
    p.setOpacity(0.18);
    DrawQuill(p, QRectF(W - 150, H - 170, 140, 160), QColor(40, 110, 60), QColor(30, 70, 40));
    return image;
}

QImage DrawAboutBackground() {
    constexpr int W = 400, H = 258;
    QImage image = Canvas(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, W, H);
    g.setColorAt(0, QColor(24, 58, 112));
    g.setColorAt(1, QColor(72, 140, 204));
    p.fillRect(image.rect(), g);
    QRadialGradient glow(QPointF(330, 40), 160);
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);
    Sprinkle(p, image.rect(), 70, QColor(255, 255, 255, 60), 2026u);
    // The art keeps to the upper right corner: the version label sits at (232, 128) and the
    // autorun box at the bottom right, and both must stay readable on plain background.
    p.setOpacity(0.9);
    DrawCalendarPage(p, QRectF(296, 18, 66, 72), 1.4);
    DrawQuill(p, QRectF(324, 6, 62, 84), QColor(255, 255, 255, 235), QColor(20, 30, 50));
    return image;
}

QImage DrawMonthGridBackground() {
    constexpr int W = 480, H = 250;
    QImage image = Canvas(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, W, H);
    g.setColorAt(0, QColor(236, 242, 255));
    g.setColorAt(1, QColor(210, 224, 250));
    p.fillRect(image.rect(), g);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    for (int x = 0; x < W; x += 24) p.drawLine(x, 0, x, H);
    for (int y = 0; y < H; y += 24) p.drawLine(0, y, W, y);
    return image;
}

QImage DrawMonthListBackground() {
    constexpr int W = 180, H = 120;
    QImage image = Canvas(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, QColor(216, 228, 255));
    g.setColorAt(1, QColor(240, 244, 255));
    p.fillRect(image.rect(), g);
    p.setOpacity(0.35);
    DrawCalendarPage(p, QRectF(110, 40, 54, 60), 1.2);
    DrawQuill(p, QRectF(130, 22, 44, 64), kBlue, kInk);
    return image;
}

QImage DrawMiniCalendarHeader() {
    constexpr int W = 175, H = 166;
    QImage image = Canvas(W, H);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, QColor(30, 34, 48));
    g.setColorAt(1, QColor(8, 10, 16));
    p.fillRect(image.rect(), g);
    Sprinkle(p, image.rect(), 50, QColor(140, 170, 230, 60), 175u);
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    for (int y = 12; y < H; y += 14) p.drawLine(0, y, W, y);
    return image;
}

}  // namespace quillet::assets
