#include "editor/pause_all.h"

#include <string>

namespace quillet::editor {

PauseAllControl::PauseAllControl(PauseAllSwitch& state, Dialogs& dialogs, QObject* parent)
    : QObject(parent), state_(state), dialogs_(dialogs) {}

void PauseAllControl::boxClicked(bool ticked) {
    // While the question is open the box and the tray item already show the new state.
    if (ticked) emit stateChanged(true);
    const bool on = state_.set(ticked, [this](std::string_view question) {
        return dialogs_.question(std::string(question));
    });
    emit stateChanged(on);
}

void PauseAllControl::trayTriggered() {
    boxClicked(!state_.on());
}

}  // namespace quillet::editor
