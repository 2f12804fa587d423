// What a due alert's sound address asks for, and the two steps of the scan tick that follow
// the scan: the action step (start programs, open documents, drop their rows) and the raise
// step (which rows the reminder window lists, which text it shows, which sound plays).
// Plain C++ over the table and the queue; the Qt part (alert_dispatcher.h) applies the plan.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/schedule_table.h"
#include "engine/alert_lists.h"

namespace quillet {

// What the files and the options of the sound settings look like to the dispatch.
struct SoundSources {
    std::string defaultSound;   // "默认声音:" as the user left it
    std::string programFolder;  // where vq.wav lives
    std::function<bool(const std::string&)> fileExists;
};

// programFolder + "vq.wav", whether or not the folder ends in a separator.
std::string SystemSoundPath(std::string_view programFolder);

// The record's own sound when it names an existing file, else the default sound when it
// exists, else vq.wav when it exists, else "". The record's path keeps its letter case: file
// names are case-sensitive here, and the extension tests below ignore case anyway.
std::string ResolveSound(const ScheduleRecord* record, const SoundSources& sources);

enum class SoundKind { Play, Program, Document };
// ".wav" or ".mp3" anywhere (any case): played; ".exe": started; anything else: opened.
// isProgram extends the program test to executables without a suffix (see dispatch.cpp).
SoundKind KindOfSound(std::string_view path,
                      const std::function<bool(const std::string&)>& isProgram = {});

struct ActionHooks {
    SoundSources sources;
    std::function<bool(const std::string&)> isProgram;  // may be empty
    std::function<void(const std::string&)> showText;   // the reminder window's text pane
    std::function<void(const std::string&)> startProgram;
    std::function<void(const std::string&)> openDocument;
};

// Walks the rows queued when it starts: a row whose record is gone stays; otherwise its text
// goes to the text pane, and a program or document row is started or opened and dropped.
void ActionStep(PendingAlerts& pending, const ScheduleTable& table, const ActionHooks& hooks);

// What the raise step does to the reminder window.
struct RaisePlan {
    bool refill = false;                // replace the window's list by `subjects`
    std::vector<std::string> subjects;  // the queued subjects, in order
    std::string text;                   // the text pane after the refill
    int row = -1;                       // the row whose text that is (-1: none)
    std::string sound;                  // the resolved sound of the row shown
    bool raise = false;                 // sound is a wave or MP3: rise, play, beep
};

// Nothing unless the queued subjects, joined as lines, are non-empty and differ from the
// window's rows. The row shown is the first one whose record still exists, or a countdown
// row (its text "时间到了!!!" and the default sound).
RaisePlan PlanRaise(const PendingAlerts& pending, const std::vector<std::string>& listRows,
                    const ScheduleTable& table, const SoundSources& sources);

}  // namespace quillet
