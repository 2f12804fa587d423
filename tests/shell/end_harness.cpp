// The program's shell as a child process of the end tests: the real windows, editor and files
// in a given program folder, on fake platform services (nothing of the desktop is touched),
// with the real handling of SIGTERM and SIGHUP. It reports on stdout when it is ready to be
// killed.
//   end_harness FOLDER add SUBJECT   start, add a record through the editor, say "added", run on
//   end_harness FOLDER settings      start, change a setting and the table in memory only,
//                                    raise a reminder, say "ready", run on
//   end_harness FOLDER diskfull      start, change the table in memory, fill the folder's disk,
//                                    exit as the tray menu does answering "retry", then "no";
//                                    print the questions and messages, then "end"
//   end_harness FOLDER check         start, say "started", print "record SUBJECT" lines, exit
//                                    as the tray menu does
//   end_harness FOLDER roll          start (its roll forward of a large stale table is saved on a
//                                    worker thread), say "rolled N" with N 1 while that save is
//                                    still on its way, run on
#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <fstream>
#include <string>

#include "core/helpers.h"
#include "data/schedule_table.h"
#include "editor/editor_page.h"
#include "platform/fakes/fake_services.h"
#include "shell/background_write.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/session_end.h"
#include "shell/shell.h"

using namespace quillet;

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 3) return 2;
    const std::filesystem::path folder = argv[1];
    const std::string mode = argv[2];

    FakeServices fake(SystemClock().now());
    shell::ProgramState state(fake.services(), folder / "vq");
    shell::Shell shell(state);
    shell::MainWindow& main = shell.mainWindow();
    shell::EndApplicationOnRequest(main);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &main, [&main] { main.finalWrites(); });
    shell::SessionEnd sessionEnd(main, false);
    main.runStartup();
    for (const std::string& text : fake.dialogs.informationTexts())
        std::fprintf(stderr, "message: %s\n", text.c_str());

    if (mode == "add" && argc > 3) {
        auto* page = qobject_cast<editor::EditorPage*>(main.upperNotebook()->widget(0));
        if (!page) return 3;
        // Typed as a user does (ASCII subjects: key clicks carry Latin text only).
        QTest::keyClicks(page->findChild<QLineEdit*>("Edit1"), QString::fromUtf8(argv[3]));
        page->findChild<QToolButton*>("SpeedButton10")->click();
        std::printf("added %zu\n", state.schedule.recordCount());
    } else if (mode == "settings" || mode == "diskfull") {
        main.findChild<QSpinBox*>("scanIntervalSpin")->setValue(45);
        ScheduleTable& t = state.schedule;
        t.append();
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, "只在内存中");
        t.setDate(Field::StartDate, DateOf(fake.clock.now()) + 1);
        t.setDate(Field::EndDate, DateOf(fake.clock.now()) + 1);
        t.setDate(Field::Time, EncodeTime(8, 0, 0));
        t.setText(Field::Key, "只在内存中-key");
        t.post();
        if (mode == "settings") {
            // A reminder on the screen: the end does not wait for it.
            t.append();
            t.setText(Field::Active, "√");
            t.setText(Field::Subject, "正在提醒");
            t.setDate(Field::StartDate, DateOf(fake.clock.now()));
            t.setDate(Field::EndDate, DateOf(fake.clock.now()));
            t.setDate(Field::Time, fake.clock.now() - DateOf(fake.clock.now()) - 1.0 / 1440);
            t.setText(Field::Key, "正在提醒-key");
            t.post();
            main.scanTick();
            if (!QTest::qWaitFor([&main] { return main.peers().reminder->isVisible(); }, 5000))
                return 4;
            std::printf("ready\n");
        } else {
            {
                std::ofstream filler(folder / "filler", std::ios::binary);
                const std::string block(65536, 'x');
                while (filler.write(block.data(), block.size())) filler.flush();
            }
            fake.dialogs.shown.clear();
            fake.dialogs.answers = {true, false};
            main.exitCommand();
            auto oneLine = [](std::string text) {
                for (char& c : text)
                    if (c == '\n') c = ' ';
                return text;
            };
            for (const std::string& q : fake.dialogs.questionTexts())
                std::printf("question: %s\n", oneLine(q).c_str());
            for (const std::string& m : fake.dialogs.informationTexts())
                std::printf("message: %s\n", oneLine(m).c_str());
            std::printf("end\n");
        }
    } else if (mode == "roll") {
        std::printf("rolled %d\n", state.tableSave && state.tableSave->busy() ? 1 : 0);
    } else if (mode == "check") {
        std::printf("started\n");
        for (size_t i = 0; i < state.schedule.recordCount(); ++i)
            std::printf("record %s\n", state.schedule.record(i).text(Field::Subject).c_str());
        main.exitCommand();
    } else {
        return 2;
    }
    std::fflush(stdout);
    return app.exec();
}
