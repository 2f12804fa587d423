// Build step: writes the empty layout template field_load.cds into the program folder and an
// empty user.cds when there is none yet. An existing user.cds holds someone's schedule and is
// never overwritten; its time stamp is renewed so that the build sees the step as done.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/table_files.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    const quillet::TableFiles files{fs::path(argv[1])};
    std::error_code ec;
    fs::create_directories(files.folder(), ec);
    if (auto r = quillet::WriteEmptyTableFile(files.templ()); !r) {
        std::fprintf(stderr, "%s\n", r.message.c_str());
        return 1;
    }
    if (!fs::exists(files.user(), ec)) {
        if (auto r = quillet::WriteEmptyTableFile(files.user()); !r) {
            std::fprintf(stderr, "%s\n", r.message.c_str());
            return 1;
        }
    } else {
        fs::last_write_time(files.user(), fs::file_time_type::clock::now(), ec);
    }
    return 0;
}
