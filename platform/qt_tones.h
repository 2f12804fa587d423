// QtTones: the speaker tune synthesised and played through the sound output; the default beep
// from the desktop.
#pragma once

#include <memory>

#include "platform/tones.h"

class QAudioSink;
class QBuffer;

namespace quillet {

class QtTones final : public Tones {
  public:
    QtTones();
    ~QtTones() override;
    void playTune() override;
    void beep() override;

  private:
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSink> sink_;
};

}  // namespace quillet
