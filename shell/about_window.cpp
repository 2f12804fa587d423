#include "shell/about_window.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace quillet::shell {

namespace {

// Our own picture: name, studio, slogan, and the autorun words at the bottom right.
QPixmap MakeAboutPicture() {
    QPixmap pixmap(400, 258);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The installed background when there is one, else a gradient of our own.
    const QPixmap installed(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/pictures/about.png"));
    if (!installed.isNull()) {
        p.drawPixmap(pixmap.rect(), installed);
    } else {
        QLinearGradient g(0, 0, 400, 258);
        g.setColorAt(0, QColor(28, 62, 120));
        g.setColorAt(1, QColor(84, 150, 210));
        p.fillRect(pixmap.rect(), g);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawEllipse(QPoint(330, 40), 120, 120);
        p.drawEllipse(QPoint(40, 240), 90, 90);
    }
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Noto Sans CJK SC"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(24, 28, 360, 56), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("超级Quillet"));
    QFont small(QStringLiteral("Noto Sans CJK SC"));
    small.setPixelSize(15);
    p.setFont(small);
    p.drawText(QRect(28, 86, 360, 22), Qt::AlignLeft, QStringLiteral("Morvane工作室"));
    p.drawText(QRect(28, 176, 360, 22), Qt::AlignLeft,
               QStringLiteral("每一件事，都在该想起的时候想起。"));
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QRect(296, 228, 96, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("开机自动运行"));
    return pixmap;
}

}  // namespace

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AboutWindow"));
    setFixedSize(400, 258);
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    picture_ = MakeAboutPicture();

    versionLabel_ = new QPushButton(QStringLiteral("版本:"), this);
    versionLabel_->setObjectName(QStringLiteral("SpeedButton1"));
    versionLabel_->setFlat(true);
    versionLabel_->setGeometry(232, 128, 137, 33);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(19);
    font.setItalic(true);
    versionLabel_->setFont(font);
    versionLabel_->setStyleSheet(
        QStringLiteral("QPushButton { color: white; border: none; background: transparent; "
                       "text-align: left; }"));
    connect(versionLabel_, &QPushButton::clicked, this, [this] { closeSoon(); });

    autorunBox_ = new QCheckBox(this);
    autorunBox_->setObjectName(QStringLiteral("CheckBox1"));
    autorunBox_->setAccessibleName(QStringLiteral("开机自动运行"));
    autorunBox_->setGeometry(278, 231, 13, 13);
    connect(autorunBox_, &QCheckBox::clicked, this, [this](bool on) {
        if (onAutorunClicked) onAutorunClicked(on);
    });

    closeTimer_.setObjectName(QStringLiteral("Timer1"));
    closeTimer_.setSingleShot(true);
    closeTimer_.setInterval(1000);
    connect(&closeTimer_, &QTimer::timeout, this, [this] {
        closeTimer_.stop();
        hide();
        setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    });
}

void AboutWindow::setVersion(const QString& version) {
    versionLabel_->setText(QStringLiteral("版本:") + version.trimmed() + QStringLiteral("　"));
}

QString AboutWindow::versionText() const {
    return versionLabel_->text();
}

void AboutWindow::showSplash() {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(400, 258);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.width() / 2 - width() / 2, s.height() / 2 - s.height() / 10 - height() / 2);
    }
    show();
    closeTimer_.start();
}

void AboutWindow::showAbout() {
    closeTimer_.setInterval(10000);
    showSplash();
}

void AboutWindow::closeSoon() {
    closeTimer_.setInterval(10);
    closeTimer_.start();
    // This window first, then the main window, comes to the front.
    raise();
    activateWindow();
    if (onBringMainWindow) onBringMainWindow();
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(rect(), picture_);
}

void AboutWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) closeSoon();
}

}  // namespace quillet::shell
