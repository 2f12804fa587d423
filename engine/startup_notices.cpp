#include "engine/startup_notices.h"

#include <algorithm>
#include <utility>

namespace quillet {

bool StartupNotices::hold(std::string text) {
    if (!holding_) return false;
    // One fault can reach two steps (the alert memory read, then its first write): said once.
    if (!text.empty() && std::find(held_.begin(), held_.end(), text) == held_.end())
        held_.push_back(std::move(text));
    return true;
}

std::vector<std::string> StartupNotices::release() {
    holding_ = false;
    return std::exchange(held_, {});
}

}  // namespace quillet
