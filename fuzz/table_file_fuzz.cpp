// Any bytes as user.cds, and as the image of one: the load either reads records or reports
// the file as unreadable.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/table_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillet;
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("quillet-fuzz-" + std::to_string(getpid()) + ".cds");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<ScheduleRecord> records;
    (void)LoadTableFile(file, records);
    (void)CheckTableFile(file);
    // The same bytes as an image: its rows are decoded from the pages where they allow it.
    (void)LoadTableImage(std::string_view(reinterpret_cast<const char*>(data), size), file,
                         records);
    return 0;
}
