#include "shell/settings_values.h"

#include <algorithm>

namespace quillet::shell {

int ClampScanSeconds(int seconds) {
    seconds = std::clamp(seconds, 5, 60);
    // The field itself holds 10 to 60.
    return std::max(seconds, 10);
}

}  // namespace quillet::shell
