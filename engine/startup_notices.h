// What the start-up routine has to tell the user (a damaged file kept aside, a lunar year list
// not used, a move to the per-user folder, a desktop without a tray) must never keep the
// reminders from starting: a box waiting for an answer before the timers run would hold back
// every reminder until somebody answers it. So while start-up runs its notices are held here,
// in order; once the timers run they are handed over, to be shown without waiting. A start-up
// that ends the program (or runs no reminders) hands them over before its last word instead.
#pragma once

#include <string>
#include <vector>

namespace quillet {

class StartupNotices {
  public:
    // Start-up begins: from now on notices are held.
    void begin() { holding_ = true; }
    bool holding() const { return holding_; }

    // Keeps a notice while start-up runs: true when it is held (or dropped, being empty or
    // held already); false when nothing is held now and the caller shows it as it comes.
    bool hold(std::string text);

    // The held notices in the order they came; nothing is held from now on.
    std::vector<std::string> release();

  private:
    bool holding_ = false;
    std::vector<std::string> held_;
};

}  // namespace quillet
