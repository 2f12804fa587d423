// Builds the banner files of a program folder: our own banner pictures (669 x 36, drawn here
// unless picture files are given) and the banner list vqdown.txt, scrambled with the banner key.
//   vq_banner_gen <vqdown folder> [picture.png ...]
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "shell/banner.h"

namespace {

struct Drawn {
    const char* file;
    const char* text;
    QColor from, to;
    const char* link;
    int ms;
};

const Drawn kDrawn[] = {
    {"banner1.png", "超级Quillet —— 每一件事，都在该想起的时候想起", QColor(28, 62, 120),
     QColor(84, 150, 210), "https://quillet.example.org/", 6000},
    {"banner2.png", "农历、节气、节日与日程，一张小日历全看到", QColor(120, 40, 40),
     QColor(214, 110, 70), "https://quillet.example.org/help", 5000},
    {"banner3.png", "更新Quillet：看看有没有新版本", QColor(30, 100, 60), QColor(110, 190, 120),
     "更新Quillet", 4000},
};

bool DrawBanner(const Drawn& d, const QString& path) {
    QImage image(669, 36, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 669, 0);
    g.setColorAt(0, d.from);
    g.setColorAt(1, d.to);
    p.fillRect(image.rect(), g);
    p.setPen(QColor(255, 255, 255, 40));
    for (int x = 0; x < 669; x += 18) p.drawLine(x, 36, x + 36, 0);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(18);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(16, 0, 640, 36), Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf8(d.text));
    p.end();
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vq_banner_gen <vqdown folder> [picture ...]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    std::string list = "Quillet 横幅列表 1\r\n";
    if (argc > 2) {
        // Given pictures: copied in, with our links and times in turn.
        const char* links[] = {"https://quillet.example.org/", "https://quillet.example.org/help",
                               "更新Quillet"};
        const int times[] = {6000, 5000, 4000};
        for (int i = 2; i < argc; ++i) {
            const QFileInfo info(QString::fromLocal8Bit(argv[i]));
            const QString target = folder + "/" + info.fileName();
            QFile::remove(target);
            if (!QFile::copy(info.filePath(), target)) {
                std::fprintf(stderr, "cannot copy %s\n", argv[i]);
                return 1;
            }
            list += info.fileName().toStdString() + "*1*" + links[(i - 2) % 3] + "*2*" +
                    std::to_string(times[(i - 2) % 3]) + "\r\n";
        }
    } else {
        for (const Drawn& d : kDrawn) {
            if (!DrawBanner(d, folder + "/" + d.file)) {
                std::fprintf(stderr, "cannot write %s\n", d.file);
                return 1;
            }
            list += std::string(d.file) + "*1*" + d.link + "*2*" + std::to_string(d.ms) + "\r\n";
        }
    }
    const std::string bytes = quillet::shell::ScrambleBannerList(list);
    std::ofstream out((folder + "/vqdown.txt").toStdString(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
