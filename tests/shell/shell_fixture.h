// The shell on fake services in a temporary program folder: the fixture of the shell tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/helpers.h"
#include "data/table_files.h"
#include "editor/editor_page.h"
#include "lifecycle/names.h"
#include "platform/fakes/fake_services.h"
#include "shell/banner.h"
#include "shell/main_window.h"
#include "shell/program_state.h"
#include "shell/shell.h"

namespace quillet::shell {

using namespace quillet::lifecycle;

namespace fs = std::filesystem;

inline std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("quillet-shell-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "vqdown");
        // The per-user data folder (rescue files) stays inside the test's folder.
        ::setenv("XDG_DATA_HOME", (dir / "data-home").c_str(), 1);
        ASSERT_TRUE(WriteEmptyTableFile(dir / "field_load.cds"));
        ASSERT_TRUE(WriteEmptyTableFile(dir / "user.cds"));
        Write(dir / "vq.wav", "RIFF");
        Write(dir / "vqdown" / "vqdown.txt",
              ScrambleBannerList("h\r\nb1.png*1*https://one.example/*2*2500\r\n"
                                 "b2.png*1*更新Quillet*2*4000\r\n"));
        Write(dir / "vqdown" / "b1.png", "");  // present, but not a picture
    }
    void TearDown() override {
        shell.reset();
        state.reset();
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(dir);
    }
    fs::path rescueFolder() const { return dir / "data-home" / "Quillet"; }
    // Something in the way of the temporary file: every write of user.cds fails until cleared.
    // Blocks the whole-file write of user.cds; the file is made to look changed by another
    // program, so that the next save is a whole-file write even when little changed.
    void blockUserFile(bool blocked) {
        if (blocked) {
            fs::create_directories(dir / "user.cds.tmp" / "x");
            std::error_code ec;
            const auto when = fs::last_write_time(dir / "user.cds", ec);
            if (!ec) fs::last_write_time(dir / "user.cds", when + std::chrono::seconds(1), ec);
        } else
            fs::remove_all(dir / "user.cds.tmp");
    }
    void Start(const std::string& exe = "vq") {
        Write(dir / exe, "#!program " + exe);
        state = std::make_unique<ProgramState>(fake.services(), dir / exe);
        if (prepareState) prepareState(*state);
        shell = std::make_unique<Shell>(*state);
        ended = std::make_unique<QSignalSpy>(&shell->mainWindow(), &MainWindow::terminateRequested);
        shell->mainWindow().runStartup();
    }
    MainWindow& main() { return shell->mainWindow(); }
    editor::EditorPage* editorPage() {
        return qobject_cast<editor::EditorPage*>(main().upperNotebook()->widget(0));
    }
    QTableView* grid() {
        return main().lowerNotebook()->widget(0)->findChild<QTableView*>("DBGrid1");
    }
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    // A one-off record as the table files hold it.
    static void AddOneOff(ScheduleTable& t, const std::string& subject, DateValue day) {
        t.append();
        t.setText(Field::Active, "√");
        t.setText(Field::Subject, subject);
        t.setDate(Field::StartDate, day);
        t.setDate(Field::EndDate, day);
        t.setDate(Field::Time, EncodeTime(8, 0, 0));
        t.setText(Field::Key, subject + "-key");
        t.post();
    }
    void addOneOff(const std::string& subject, DateValue day) {
        AddOneOff(state->schedule, subject, day);
    }
    std::vector<std::string> infos() const { return fake.dialogs.informationTexts(); }
    std::optional<std::string> autorun() const {
        return fake.keys.value(RootKey::LocalMachine, kAutorunKey, kAutorunValue);
    }

    // Runs on the program state before the shell is made (a test puts its fakes in).
    std::function<void(ProgramState&)> prepareState;
    FakeServices fake{EncodeDate(2026, 3, 10) + EncodeTime(9, 0, 0)};
    fs::path dir;
    std::unique_ptr<ProgramState> state;
    std::unique_ptr<Shell> shell;
    std::unique_ptr<QSignalSpy> ended;
};

}  // namespace quillet::shell
