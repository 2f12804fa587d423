#include "platform/power.h"

namespace quillet {

PowerAction PowerActionForFlags(uint32_t flags) {
    constexpr uint32_t kShutdown = 1, kReboot = 2, kPowerOff = 8;
    if (flags & kReboot) return PowerAction::Reboot;
    if (flags & (kShutdown | kPowerOff)) return PowerAction::PowerOff;
    return PowerAction::None;
}

}  // namespace quillet
