// Any bytes as vqdown/RL.txt: the load either keeps the file's list or the built-in one with a
// reason, and every conversion with the list in force works.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "calendar/calendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillet;
    const LunarListLoad load = LunarYearListFromBytes(
        std::string_view(reinterpret_cast<const char*>(data), size), "RL.txt");
    const DateValue first = load.list.firstDay();
    for (DateValue d = first - 2; d < first + 800; d += 37) {
        (void)GregorianToLunar(load.list, d);
        (void)getjr(1, d, load.list);
    }
    return 0;
}
