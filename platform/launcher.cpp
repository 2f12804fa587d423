#include "platform/launcher.h"

#include "core/text.h"

namespace quillet {

bool IsAllowedWebAddress(const std::string& address) {
    const std::string text = LowerAscii(Trim(address));
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s = scheme;
        // The scheme alone, without a host, opens nothing useful.
        if (text.size() > s.size() && text.compare(0, s.size(), s) == 0) {
            for (char c : text)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
            return true;
        }
    }
    return false;
}

}  // namespace quillet
