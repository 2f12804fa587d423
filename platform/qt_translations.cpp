#include "platform/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quillet {

QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* InstallQtChineseTranslations(QCoreApplication& app, const QString& folder) {
    auto* translator = new QTranslator(&app);
    // qtbase holds the texts of the widgets and dialogs the program uses.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          folder.isEmpty() ? QtTranslationsFolder() : folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace quillet
