// The program vq: the seven windows, the message loop with the main window hidden, and the
// start-up routine one second later.
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <cstdio>

#include "platform/interface_font.h"
#include "platform/memory_release.h"
#include "platform/qt_translations.h"
#include "platform/services.h"
#include "platform/session_platform.h"
#include "shell/app_icon.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/session_end.h"
#include "shell/shell.h"

int main(int argc, char** argv) {
    quillet::SetUpProgramHeap();
    // Without a display Qt would end the program with an abort in English: say why in a line
    // and end as a command does.
    if (const std::string problem = quillet::DisplayProblemOfThisSession(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    // On a Wayland session through XWayland where it can, so that the mini calendar can sit
    // at the screen's top edge.
    quillet::ChoosePlatformForSession();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // The program lives in the tray: closing its windows never ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(quillet::shell::AppIcon());
    // Qt's buttons and menus speak the language of the rest of the program.
    quillet::InstallQtChineseTranslations(app);
    // Without a Chinese font every word is an empty box: say why, in English too, without
    // holding the start (and the reminders) back.
    if (const std::string problem = quillet::InterfaceFontProblem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillet"),
                                    QString::fromStdString(problem));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    }

    std::unique_ptr<quillet::RealServices> real = quillet::MakeRealServices();
    quillet::shell::ProgramState state(real->services(),
                                       QCoreApplication::applicationFilePath().toStdString());
    quillet::shell::Shell shell(state);
    quillet::shell::EndApplicationOnRequest(shell.mainWindow());
    // An ending session also ends the program with its final writes: a logout or shutdown
    // (SIGTERM, SIGHUP, the login manager) runs the exit command's writes, the application's
    // own end at least the final ones.
    quillet::shell::SessionEnd sessionEnd(shell.mainWindow(), true);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &shell.mainWindow(),
                     [&shell] { shell.mainWindow().finalWrites(); });
    return app.exec();
}
