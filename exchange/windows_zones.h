// Windows time zone names (as office suites write them in TZID) and the zone each stands for
// in the territory-neutral column of the CLDR mapping table, for the zones in common use.
#pragma once

#include <string_view>

namespace quillet::exchange {

// The IANA zone of a Windows zone name ("China Standard Time" -> "Asia/Shanghai"); empty when
// the name is not one of them.
std::string_view ZoneOfWindowsName(std::string_view windowsName);

}  // namespace quillet::exchange
