// Power: asking the system to power off or restart. Only the session manager is asked; the
// program never switches the machine off by itself.
#pragma once

#include <cstdint>

namespace quillet {

// The flag words the callers pass: 6 asks for a restart, 13 for a power-off.
inline constexpr uint32_t kShutdownFlagsReboot = 6;
inline constexpr uint32_t kShutdownFlagsPowerOff = 13;

enum class PowerAction {
    None,  // nothing we can ask for (a log-off alone, or no flag)
    Reboot,
    PowerOff,
};

// The request a flag word stands for: the restart bit (2) wins; otherwise the shut-down (1) or
// power-off (8) bit asks for a power-off.
PowerAction PowerActionForFlags(uint32_t flags);

class Power {
  public:
    virtual ~Power() = default;
    // True when the system accepted the request.
    virtual bool shutdownComputer(uint32_t flags) = 0;
    // A forced power-off (flags 13); the result is ignored by design.
    virtual void powerOffComputer() = 0;
};

}  // namespace quillet
