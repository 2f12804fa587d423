// Build step: gives the program folder a new installation's vq.ini when it has none. An
// existing vq.ini holds the user's settings and is never touched.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/settings.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER\n", argv[0]);
        return 2;
    }
    std::error_code ec;
    fs::create_directories(fs::path(argv[1]), ec);
    if (auto r = quillet::WriteInstallationSettings(fs::path(argv[1])); !r) {
        std::fprintf(stderr, "%s\n", r.message.c_str());
        return 1;
    }
    return 0;
}
