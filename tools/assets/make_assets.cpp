// Writes the program's own pictures and sound into a program folder:
//   quillet_make_assets <program folder>         vq.png, vq.wav, pictures/*.png
//   quillet_make_assets --banners <folder>       banner1.png .. banner3.png
//   quillet_make_assets --icons <folder> <name>  <folder>/NxN/apps/<name>.png, the icon theme sizes
// Everything is drawn or synthesised here; run it again and the same files come out.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "assets/asset_names.h"
#include "tools/assets/chime.h"
#include "tools/assets/pictures.h"

namespace {

using namespace quillet::assets;

bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

bool WriteBytes(const std::string& bytes, const QString& path) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
            static_cast<qint64>(bytes.size()))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

int MakeProgramFolder(const QString& folder) {
    const QString pictures = folder + "/" + kPictureFolder;
    if (!QDir().mkpath(pictures)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(pictures));
        return 1;
    }
    bool ok = Save(DrawAppIcon(256), folder + "/" + kAppIconFile);
    ok = WriteBytes(WaveFile(SynthesizeChime(), kChimeSampleRate), folder + "/" + kSoundFile) && ok;
    const std::vector<std::pair<const char*, std::function<QImage()>>> backgrounds = {
        {kSearchPicture, DrawSearchBackground},
        {kAboutPicture, DrawAboutBackground},
        {kMonthGridPicture, DrawMonthGridBackground},
        {kMonthListPicture, DrawMonthListBackground},
        {kMiniCalendarHeaderPicture, DrawMiniCalendarHeader},
    };
    for (const auto& [name, draw] : backgrounds) ok = Save(draw(), pictures + "/" + name) && ok;
    return ok ? 0 : 1;
}

int MakeBanners(const QString& folder) {
    if (!QDir().mkpath(folder)) return 1;
    bool ok = true;
    for (int i = 1; i <= kBannerCount; ++i)
        ok = Save(DrawBanner(i), folder + QStringLiteral("/banner%1.png").arg(i)) && ok;
    return ok ? 0 : 1;
}

// The desktop finds the icon in the hicolor theme at the sizes menus, docks and the software
// centre ask for; each size is drawn at that size, not scaled down from the big one.
int MakeThemeIcons(const QString& folder, const QString& name) {
    bool ok = true;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString dir = folder + QStringLiteral("/%1x%1/apps").arg(size);
        ok = QDir().mkpath(dir) && Save(DrawAppIcon(size), dir + "/" + name + ".png") && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs a GUI application but never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 2) return MakeProgramFolder(QString::fromLocal8Bit(argv[1]));
    if (argc == 3 && std::string(argv[1]) == "--banners")
        return MakeBanners(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && std::string(argv[1]) == "--icons")
        return MakeThemeIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::fprintf(stderr,
                 "usage: quillet_make_assets <program folder>\n"
                 "       quillet_make_assets --banners <folder>\n"
                 "       quillet_make_assets --icons <folder> <name>\n");
    return 2;
}
