// PauseAllControl: the pause-all switch as the user reaches it twice, through the options page's
// box "暂停所有提醒" and the tray menu's checkable item of the same caption. Both report the user's
// action here and show the state this object announces, so they always agree. Switching on asks
// "是否真的暂停所有日程?"; No leaves both off. The switch itself (read by the scan) is the
// engine's.
#pragma once

#include <QObject>

#include "engine/pause.h"
#include "platform/dialogs.h"

namespace quillet::editor {

inline constexpr const char* kPauseAllCaption = "暂停所有提醒";

class PauseAllControl : public QObject {
    Q_OBJECT
  public:
    PauseAllControl(PauseAllSwitch& state, Dialogs& dialogs, QObject* parent = nullptr);

    bool isOn() const { return state_.on(); }

    // The options box was ticked or unticked by the user.
    void boxClicked(bool ticked);
    // The tray item was chosen: it flips, and the box follows with the same question.
    void trayTriggered();

  signals:
    // The state both the box and the tray item show now.
    void stateChanged(bool on);

  private:
    PauseAllSwitch& state_;
    Dialogs& dialogs_;
};

}  // namespace quillet::editor
