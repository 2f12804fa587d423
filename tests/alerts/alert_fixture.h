// A small world for the alert tests: fake platform and clock, a schedule table, the alert
// lists, a program folder with vq.wav, and the alerts subsystem with recording hooks.
#pragma once

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alerts/alert_system.h"
#include "core/helpers.h"
#include "data/schedule_table.h"
#include "engine/alert_lists.h"
#include "platform/fakes/fake_services.h"
#include "tests/commands/alert_records.h"

namespace quillet::test {

// The fake dialogs, with a hook that runs while a question is open (the timers that keep
// firing behind a modal question) and may give the answer.
class HookedDialogs final : public Dialogs {
  public:
    explicit HookedDialogs(FakeDialogs& inner) : inner_(inner) {}
    void information(const std::string& text, const std::string& title) override {
        inner_.information(text, title);
    }
    bool question(const std::string& text) override {
        const bool scripted = inner_.question(text);
        return onQuestion ? onQuestion(text) : scripted;
    }
    std::optional<std::string> openFile(const std::vector<std::string>& filters,
                                        const std::string& startFolder) override {
        return inner_.openFile(filters, startFolder);
    }
    std::optional<std::string> saveFile(const std::vector<std::string>& filters,
                                        const std::string& startFolder,
                                        const std::string& suggestedName) override {
        return inner_.saveFile(filters, startFolder, suggestedName);
    }
    std::function<bool(const std::string&)> onQuestion;

  private:
    FakeDialogs& inner_;
};

struct AlertWorld {
    // realPlayer: a real media player in place of the fake one (for tests that listen).
    explicit AlertWorld(DateValue now = At(9, 0), MediaPlayer* realPlayer = nullptr)
        : fakes(now), player(realPlayer ? *realPlayer : fakes.player) {
        SetDateSeparators("-");
        folder = dir.path().toStdString() + "/";
        vqWav = folder + "vq.wav";
        Touch(vqWav);
        settings.defaultSound = vqWav;
        settings.sound = true;
        settings.beep = true;
    }

    std::string Touch(const std::string& path) {
        std::ofstream(path) << "RIFF";
        return path;
    }

    AlertSystem& alerts() {
        if (!system) {
            ReminderHooks hooks;
            hooks.restartScanTimer = [this](int ms) { scanRestarts.push_back(ms); };
            hooks.saveSize = [this] { ++saves; };
            hooks.showScheduleList = [this] { ++listShown; };
            hooks.showRemindedSubjects = [this](const std::vector<std::string>& s) {
                remindedShown = s;
            };
            hooks.runUpdateCheck = [this] { ++updateChecks; };
            hooks.saveSchedule = [this] {
                stored.push_back(table.records());
                return storeError;
            };
            system = std::make_unique<AlertSystem>(
                AlertSystemParts{table, AlertListRefs::Of(lists), services, folder,
                                 [this] { return settings; }, std::move(hooks)});
        }
        return *system;
    }
    ReminderWindow& window() { return alerts().window(); }

    QTemporaryDir dir;
    std::string folder;
    std::string vqWav;
    FakeServices fakes;
    MediaPlayer& player;
    HookedDialogs dialogs{fakes.dialogs};
    PlatformServices services{
        fakes.clock,    dialogs,        fakes.tray,  fakes.keys, fakes.power,
        fakes.beacons,  fakes.launcher, fakes.tones, player,     fakes.services().pumpDelay,
        &fakes.notifier};
    ScheduleTable table;
    AlertLists lists;
    SoundSettings settings;
    std::unique_ptr<AlertSystem> system;

    std::vector<int> scanRestarts;
    int saves = 0;
    std::vector<std::vector<ScheduleRecord>> stored;  // each write of user.cds
    std::string storeError;
    int listShown = 0;
    int updateChecks = 0;
    std::vector<std::string> remindedShown;
};

}  // namespace quillet::test
