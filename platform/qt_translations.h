// Qt's own texts in Chinese, to go with the program's Chinese user interface: the buttons of
// every question and message (是/否, 确定, 取消), the file dialog, the context menus of the
// text boxes.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace quillet {

// The folder Qt's translations are installed in.
QString QtTranslationsFolder();

// Loads Qt's Chinese translations from folder (Qt's own when empty) and installs them into
// the application, which owns them. Nothing (and Qt's texts stay English) when they are not
// installed; everything else works as before.
QTranslator* InstallQtChineseTranslations(QCoreApplication& app, const QString& folder = {});

}  // namespace quillet
