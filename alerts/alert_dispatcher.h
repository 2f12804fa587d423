// AlertDispatcher: the Qt side of a scan tick's second half and of the countdown reminder.
// It applies the action step (programs and documents through the launcher) and the raise
// plan (the reminder window's rows and text, the 10 000 ms postponement, the rise, the sound
// and the speaker tune), and owns the speaker-tune timer.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "alerts/reminder_window.h"
#include "alerts/sound_control.h"
#include "commands/dispatch.h"

class QTimer;

namespace quillet {

// The three sound settings of the options page, read at every use.
struct SoundSettings {
    bool sound = false;        // "声音提醒" (issound)
    bool beep = false;         // "PC 喇叭提醒" (isbeep)
    std::string defaultSound;  // "默认声音:" (soundfilename)
};

// "Names an existing file": a regular file.
bool IsExistingFile(const std::string& path);
// A file the system can run without an ".exe" suffix: an executable regular file that is a
// binary or a script with "#!" (a document that merely has the execute bit stays a document).
bool IsProgramFile(const std::string& path);

class AlertDispatcher : public QObject {
    Q_OBJECT

  public:
    AlertDispatcher(ScheduleTable& table, AlertListRefs lists, PlatformServices& services,
                    SoundControl& sound, ReminderWindow& window, std::string programFolder,
                    std::function<SoundSettings()> settings, QObject* parent = nullptr);

    // The whole scan-timer tick: ScanBusy around the scan (which also re-applies the scan
    // interval), then the action step and the raise step. A tick that comes while another
    // one runs or while the reminder window is handing its rows over does nothing; the close
    // restarts the scan timer itself.
    void scanTick(const std::function<void()>& scan);
    // The second half on its own, for a caller that runs the scan inside ScanBusy itself.
    void afterScan();
    void actionStep();
    void raiseStep();

    // The countdown's reminder: queued with the countdown key, added to the open window,
    // risen with the default sound and the tune.
    void raiseCountdownReminder(const std::string& message);

    void armSpeakerTune();
    bool speakerTuneArmed() const;
    void playSpeakerTune();

    SoundSources soundSources() const;
    void setProgramFolder(std::string folder) { programFolder_ = std::move(folder); }

  private:
    ScheduleTable& table_;
    AlertListRefs lists_;
    PlatformServices& services_;
    SoundControl& sound_;
    ReminderWindow& window_;
    std::string programFolder_;
    std::function<SoundSettings()> settings_;
    QTimer* tuneTimer_ = nullptr;
};

}  // namespace quillet
