// NullSinkServer: a private PulseAudio server with one null sink, started by a test in a folder
// of its own (its own home and runtime folder, so it never meets the user's sound server), and
// a recorder on that sink's monitor, so that what the program plays can be measured.
#pragma once

#include <QProcess>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillet::test {

struct SampleStats {
    size_t samples = 0;  // recorded mono samples in the range
    int peak = 0;        // largest magnitude
    size_t loud = 0;     // samples of magnitude above kLoudSample
};

class NullSinkServer {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kLoudSample = 1000;  // about -30 dB: far above the null sink's silence

    NullSinkServer();
    ~NullSinkServer();
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;

    // Starts the server and waits (bounded) until it answers. False, with why(), when it
    // cannot start here.
    bool start();
    const std::string& why() const { return why_; }
    // The address for PULSE_SERVER.
    QString address() const;

    // Starts recording the sink's monitor (mono, 16 bit, kRate); false with why() on failure.
    bool startRecording();
    // Samples recorded so far.
    size_t recorded();
    SampleStats statsSince(size_t fromSample);

  private:
    bool answers();

    QTemporaryDir dir_;
    QProcess server_;
    QProcess recorder_;
    std::vector<int16_t> samples_;
    QByteArray pending_;  // an odd byte left over from the last read
    std::string why_;
};

}  // namespace quillet::test
