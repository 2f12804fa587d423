// A small harness to look at the alerts by hand under a real X server: it shows the reminder
// window with a few queued alerts (the first one plays its MP3), then, after a few seconds,
// plays the system's WAV through the same media player, and shows the countdown page beside
// it. It prints what the player reports. Not installed; real services, but it never asks for
// a power-off, opens nothing and starts nothing.
//   alerts_harness <folder with vq.wav and ring.mp3> [seconds to stay, default 12] [road]
// With "road", the road of one reminder on real timers instead: a record falls due 20 seconds
// after the start, the scan runs every 5 seconds, the snooze minutes are 1.
#include <QApplication>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>

#include "alerts/alert_system.h"
#include "core/helpers.h"
#include "engine/alert_lists.h"
#include "engine/reminder_scan.h"
#include "platform/services.h"

using namespace quillet;

namespace {

const char* ModeName(MediaMode mode) {
    switch (mode) {
        case MediaMode::NotOpen:
            return "not open";
        case MediaMode::Stopped:
            return "stopped";
        case MediaMode::Playing:
            return "playing";
    }
    return "?";
}

std::string Add(ScheduleTable& table, const Clock& clock, const char* subject, const char* content,
                const std::string& sound) {
    table.append();
    table.setText(Field::Active, "√");
    table.setText(Field::Subject, subject);
    table.setText(Field::Content, content);
    table.setDate(Field::StartDate, DateOf(clock.now()));
    table.setDate(Field::EndDate, DateOf(clock.now()));
    table.setDate(Field::Time, TimeOf(clock.now()));
    table.setText(Field::SoundPath, sound);
    const std::string key = MakeRecordKey(subject, clock.tickCount());
    table.setText(Field::Key, key);
    table.post();
    return key;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: alerts_harness <folder> [seconds]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 12;
    auto real = MakeRealServices();
    PlatformServices& services = real->services();
    services.player.setErrorHandler(
        [](const std::string& error) { std::printf("player error: %s\n", error.c_str()); });

    ScheduleTable table;
    AlertLists lists;
    QTimer scanTimer, secondTimer;
    ReminderHooks hooks;
    hooks.restartScanTimer = [&](int ms) { scanTimer.start(ms); };
    hooks.saveSize = [] { std::printf("save_size\n"); };
    AlertSystem alerts(AlertSystemParts{table, AlertListRefs::Of(lists), services, folder,
                                        [folder] {
                                            return SoundSettings{true, false, folder + "vq.wav"};
                                        },
                                        hooks});
    alerts.sound().loadSystemSound();

    if (argc > 3 && std::string(argv[3]) == "road") {
        const LunarYearList lunar;
        table.append();
        table.setText(Field::Active, "√");
        table.setText(Field::Subject, "站起来活动");
        table.setText(Field::Content, "站起来活动一下\r\n【较急】");
        const DateValue due = services.clock.now() + 20 * kOneSecond;
        table.setDate(Field::StartDate, DateOf(due));
        table.setDate(Field::EndDate, DateOf(due));
        table.setDate(Field::Time, TimeOf(due));
        table.setText(Field::SoundPath, folder + "ring.mp3");
        table.setText(Field::Key, MakeRecordKey("站起来活动", services.clock.tickCount()));
        table.post();
        alerts.window().findChild<QSpinBox*>("SpinEdit1")->setValue(1);
        QObject::connect(&scanTimer, &QTimer::timeout, [&] {
            alerts.dispatcher().scanTick([&] {
                const ScanResult r =
                    Scan(table, services.clock, lunar, false, lists.pending,
                         [](ScheduleTable&) { return std::optional<std::string>(); });
                if (r.due.reminderTimeText) alerts.window().setTimeBar(*r.due.reminderTimeText);
                scanTimer.setInterval(5000);
            });
            std::printf("%s scan: queued %zu, window %s, snoozed %zu, player %s\n",
                        FormatTimeText(services.clock.now()).c_str(), lists.pending.size(),
                        alerts.window().isVisible() ? "shown" : "hidden", lists.snoozed.size(),
                        ModeName(services.player.mode()));
            std::fflush(stdout);
        });
        QObject::connect(&secondTimer, &QTimer::timeout, [&] { alerts.secondTick(); });
        scanTimer.start(5000);
        secondTimer.start(1000);
        QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
        return app.exec();
    }

    const auto queue = [&](const char* subject, const char* content, const std::string& sound) {
        lists.pending.append(subject, Add(table, services.clock, subject, content, sound));
    };
    queue("项目周会", "项目周会 三楼会议室\r\n带上进度表\r\n【紧急】", folder + "ring.mp3");
    queue("喝水", "起来走走，喝杯水\r\n【普通】", "");
    queue("交电费", "本月电费\r\n【较急】", "");
    alerts.window().setTimeBar("提醒时间: " + FormatDateTimeSep(services.clock.now(), DateSep()));
    alerts.dispatcher().afterScan();  // plays ring.mp3 and arms the rise
    std::printf("after dispatch: player %s, file %s\n", ModeName(services.player.mode()),
                services.player.fileName().c_str());

    CountdownPage* countdown = alerts.countdownPage();
    countdown->setWindowTitle(QStringLiteral("倒计时"));
    countdown->resize(320, 120);
    countdown->move(40, 40);
    countdown->show();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        std::printf("player %s (%s)\n", ModeName(services.player.mode()),
                    services.player.fileName().c_str());
        std::fflush(stdout);
    });
    poll.start(1000);
    QTimer::singleShot(seconds * 500, [&] {
        std::printf("now the WAV\n");
        alerts.sound().play(folder + "vq.wav");
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    const int rc = app.exec();
    delete countdown;
    return rc;
}
