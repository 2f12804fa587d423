// Small pure rules of the alert windows: the tint of a reminder text by its priority tag, what
// the first line of a reminder text asks for when it is clicked, and the clock line text.
#pragma once

#include <string>
#include <string_view>

#include "core/date_value.h"

namespace quillet {

struct Rgb {
    int red = 255;
    int green = 255;
    int blue = 255;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// White, or the colour of the last priority tag found in the order 普通, 较急, 紧急.
Rgb TintOfText(std::string_view text);

// What a click on a reminder text does with its first line.
struct FirstLineAction {
    enum Kind { None, UpdateCheck, OpenAddress } kind = None;
    std::string address;  // for OpenAddress: an http or https address
};
// A first line holding "更新Quillet" runs the update check; a first line that, trimmed, is an
// http or https address opens it. Anything else (including other schemes, which a record text
// must never be able to launch) does nothing.
FirstLineAction FirstLineActionOf(std::string_view text);

// "现在时间: 2012-05-04 09:05:07  星期五" with the system date separator.
std::string ClockLineText(DateValue now);

// The shutdown tags of a reminder text: "【关机】" powers off, "【重启】" restarts.
enum class ShutdownTag { None, PowerOff, Restart };

}  // namespace quillet
