// For the tests that run the real program as a process: a program folder of its own, and an
// environment that keeps it away from the user's own (a private home and runtime folder under
// root, no session bus, no sound server), on the given X display or offscreen.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace quillet::test {

// The program and its shipped files copied from the build's program folder into folder, all of
// vqdown/ but the file named skip; false when the program itself could not be copied.
inline bool CopyProgramFolder(const QString& from, const QString& folder,
                              const QString& skip = {}) {
    if (!QDir().mkpath(folder + "/vqdown")) return false;
    for (const char* name : {"vq", "vq.wav", "vq.png", "field_load.cds"})
        if (!QFile::copy(from + "/" + name, folder + "/" + name)) return false;
    for (const QString& name : QDir(from + "/vqdown").entryList(QDir::Files))
        if (name != skip) QFile::copy(from + "/vqdown/" + name, folder + "/vqdown/" + name);
    return true;
}

inline QProcessEnvironment PrivateProgramEnvironment(const QString& root,
                                                     const QString& display = {}) {
    for (const char* sub : {"home", "run"}) QDir(root).mkpath(sub);
    QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (display.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
    }
    env.insert("HOME", root + "/home");
    env.insert("XDG_RUNTIME_DIR", root + "/run");
    env.insert("XDG_CONFIG_HOME", root + "/home/.config");
    env.insert("XDG_DATA_HOME", root + "/home/.local/share");
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + root + "/no-bus");
    env.insert("PULSE_SERVER", "unix:" + root + "/no-sound");
    return env;
}

}  // namespace quillet::test
