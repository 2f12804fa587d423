// vCalendar 1.0 files (as phones still write them) read as iCalendar text: quoted-printable
// values and their CHARSET (UTF-8 or the GB family) decoded, the version 1.0 RRULE forms
// (D1, W2 TU, MD1 15, MP1 1+ MO, YM1, YD1, with #n or an end) written as RFC 5545 rules, and
// a DALARM or AALARM as an alarm before the start. What cannot be read is marked on the event
// (kUnread) so that the import lists it with the reason.
#pragma once

#include <string>
#include <string_view>

namespace quillet::exchange {

inline constexpr const char* kUnread = "X-QUILLET-UNREAD";

// Whether the text is a vCalendar 1.0 file (VERSION:1.0 in its VCALENDAR).
bool IsVCalendar1(std::string_view text);

// The file as iCalendar text; error set (and nothing returned) when it cannot be read at all.
std::string VCalendar1AsICalendar(std::string_view text, std::string& error);

}  // namespace quillet::exchange
