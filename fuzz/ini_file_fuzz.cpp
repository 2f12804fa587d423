// Any bytes as vq.ini: reading never fails, and what is written back reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillet;
    IniFile ini;
    ini.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)ini.readInteger("vq", "skiptime", 10);
    (void)ini.readBool("vq", "issound", false);
    ini.write("vq", "skiptime", "20");
    IniFile again;
    again.parse(ini.bytes());
    if (again.readInteger("vq", "skiptime", 10) != 20) std::abort();
    return 0;
}
