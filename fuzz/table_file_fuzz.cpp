// Any bytes as user.cds, and as the image of one: the load either reads records or reports
// the file as unreadable, and the one pass over the image agrees with the whole read.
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
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const FileResult whole = LoadTableImage(bytes, file, records);
    // And read in one pass. Where the pass reads the rows from the pages itself, it must find
    // the records the whole read finds; where it hands them over from a whole read of its
    // own, that read is SQLite's, which may read a badly damaged page one way once and
    // another way the next time (it reads a little past a cell at a page's very end, into
    // memory of its own), and is not compared.
    ImageRecords image;
    FileResult pass = image.open(bytes, file);
    std::vector<ScheduleRecord> visited;
    if (pass) {
        pass = image.visit([&](size_t count) { visited.assign(count, ScheduleRecord{}); },
                           [&](size_t, size_t i, const ScheduleRecord& r) { visited[i] = r; });
    }
    if (!pass || !image.fromPages()) return 0;
    if (visited.size() != image.size() || !whole || visited != records) __builtin_trap();
    ScheduleRecord room;
    for (size_t i = 0; i < image.size(); ++i) {
        const ScheduleRecord* r = image.record(i);
        if (!r || !(*r == records[i]) || !image.make(i, room) || !(room == records[i]))
            __builtin_trap();
    }
    return 0;
}
