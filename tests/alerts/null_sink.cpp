#include "null_sink.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <cstring>

namespace quillet::test {

namespace {
constexpr const char* kSink = "quillet_test";

QProcessEnvironment PrivateEnvironment(const QString& folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), folder + "/home");
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + "/run");
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + "/home/.config");
    env.remove(QStringLiteral("PULSE_SERVER"));
    return env;
}
}  // namespace

NullSinkServer::NullSinkServer() = default;

NullSinkServer::~NullSinkServer() {
    for (QProcess* p : {&recorder_, &server_}) {
        if (p->state() == QProcess::NotRunning) continue;
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
}

QString NullSinkServer::address() const {
    return "unix:" + dir_.path() + "/run/native";
}

bool NullSinkServer::start() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        why_ = "pulseaudio is not installed";
        return false;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
        why_ = "parec or pactl (pulseaudio-utils) is not installed";
        return false;
    }
    if (!dir_.isValid()) {
        why_ = "no temporary folder";
        return false;
    }
    QDir(dir_.path()).mkpath(QStringLiteral("home"));
    QDir(dir_.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(dir_.path() + "/run",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    server_.setProcessEnvironment(PrivateEnvironment(dir_.path()));
    server_.setProcessChannelMode(QProcess::MergedChannels);
    // No start-up script (no hardware, no idle suspension, nothing of the user's), only the
    // null sink and the socket; it stays until the test ends it. As root it warns and runs.
    server_.start(program,
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                   QStringLiteral("--disable-shm=yes"), QStringLiteral("--log-target=stderr"),
                   QStringLiteral("--load=module-null-sink sink_name=") + kSink,
                   QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                       dir_.path() + "/run/native"});
    if (!server_.waitForStarted(5000)) {
        why_ = "pulseaudio did not start: " + server_.errorString().toStdString();
        return false;
    }
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (server_.state() == QProcess::NotRunning) break;
        if (answers()) return true;
        QThread::msleep(100);
    }
    why_ = "pulseaudio did not come up: " +
           QString::fromLocal8Bit(server_.readAll()).trimmed().right(400).toStdString();
    return false;
}

bool NullSinkServer::answers() {
    QProcess ctl;
    ctl.setProcessEnvironment(PrivateEnvironment(dir_.path()));
    ctl.start(QStringLiteral("pactl"), {QStringLiteral("-s"), address(), QStringLiteral("list"),
                                        QStringLiteral("short"), QStringLiteral("sinks")});
    if (!ctl.waitForFinished(3000)) {
        ctl.kill();
        ctl.waitForFinished(1000);
        return false;
    }
    return ctl.exitCode() == 0 && ctl.readAllStandardOutput().contains(kSink);
}

bool NullSinkServer::startRecording() {
    recorder_.setProcessEnvironment(PrivateEnvironment(dir_.path()));
    recorder_.start(QStringLiteral("parec"),
                    {QStringLiteral("-s"), address(), QStringLiteral("-d"),
                     QString::fromLatin1(kSink) + ".monitor", QStringLiteral("--raw"),
                     QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                     QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--latency-msec=20")});
    if (!recorder_.waitForStarted(5000)) {
        why_ = "parec did not start: " + recorder_.errorString().toStdString();
        return false;
    }
    // The monitor delivers silence from the start; the first bytes say the recorder is on.
    QDeadlineTimer deadline(5000);
    while (recorded() == 0 && !deadline.hasExpired()) recorder_.waitForReadyRead(100);
    if (recorded() == 0) {
        why_ = "parec records nothing: " +
               QString::fromLocal8Bit(recorder_.readAllStandardError()).toStdString();
        return false;
    }
    return true;
}

size_t NullSinkServer::recorded() {
    pending_ += recorder_.readAllStandardOutput();
    const qsizetype whole = pending_.size() / 2;
    const size_t before = samples_.size();
    samples_.resize(before + static_cast<size_t>(whole));
    std::memcpy(samples_.data() + before, pending_.constData(), static_cast<size_t>(whole) * 2);
    pending_.remove(0, whole * 2);
    return samples_.size();
}

SampleStats NullSinkServer::statsSince(size_t fromSample) {
    recorded();
    SampleStats stats;
    for (size_t i = fromSample; i < samples_.size(); ++i) {
        const int magnitude = std::abs(static_cast<int>(samples_[i]));
        ++stats.samples;
        if (magnitude > stats.peak) stats.peak = magnitude;
        if (magnitude > kLoudSample) ++stats.loud;
    }
    return stats;
}

}  // namespace quillet::test
