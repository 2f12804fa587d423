#include "platform/qt_tones.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>

namespace quillet {

QtTones::QtTones() = default;

QtTones::~QtTones() {
    if (sink_) sink_->stop();
}

void QtTones::playTune() {
    // Without a sound output the sink would wait forever for a device: stay silent instead.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (QMediaDevices::audioOutputs().isEmpty() || device.isNull()) return;

    QAudioFormat format;
    format.setSampleRate(22050);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        format = device.preferredFormat();
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) return;
    }
    const std::vector<int16_t> mono =
        SynthesizeTones(kSpeakerTune.data(), kSpeakerTune.size(), format.sampleRate());
    const int channels = std::max(1, format.channelCount());
    QByteArray pcm;
    pcm.reserve(static_cast<qsizetype>(mono.size() * channels * sizeof(int16_t)));
    for (int16_t s : mono)
        for (int c = 0; c < channels; ++c) pcm.append(reinterpret_cast<const char*>(&s), sizeof s);

    // A new tune replaces one still playing.
    if (sink_) sink_->stop();
    sink_.reset();
    buffer_ = std::make_unique<QBuffer>();
    buffer_->setData(pcm);
    buffer_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = sink_.get();
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState) sink->stop();
    });
    sink_->start(buffer_.get());
}

void QtTones::beep() {
    QApplication::beep();
}

}  // namespace quillet
