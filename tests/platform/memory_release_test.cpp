// ReleaseIdleMemory: the pages of a font file mapped read-only go and read back the same;
// what the program wrote (a font file's private copy, now read-only; anonymous memory) stays.
#include "platform/memory_release.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillet {
namespace {

namespace fs = std::filesystem;

// The resident kilobytes of the mapping that starts at address, from /proc/self/smaps.
long ResidentKb(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    char start[32];
    std::snprintf(start, sizeof start, "%lx-", reinterpret_cast<unsigned long>(address));
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        if (line.rfind(start, 0) == 0) inside = true;
        if (inside && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
    }
    return -1;
}

struct Mapping {
    void* at = MAP_FAILED;
    size_t size = 0;
    ~Mapping() {
        if (at != MAP_FAILED) munmap(at, size);
    }
    unsigned char* bytes() const { return static_cast<unsigned char*>(at); }
};

TEST(MemoryReleaseTest, FontPagesGoAndReadBackTheSameWhileWrittenMemoryStays) {
    const fs::path folder =
        fs::temp_directory_path() / ("quillet-memory-" + std::to_string(getpid()));
    fs::create_directories(folder);
    constexpr size_t kSize = 1 << 20;
    std::vector<unsigned char> content(kSize);
    for (size_t i = 0; i < kSize; ++i) content[i] = static_cast<unsigned char>(i * 7 + i / 4096);
    for (const char* name : {"face.ttc", "edited.otf"}) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), kSize);
    }
    const int fontFd = open((folder / "face.ttc").c_str(), O_RDONLY);
    const int editedFd = open((folder / "edited.otf").c_str(), O_RDWR);
    ASSERT_GE(fontFd, 0);
    ASSERT_GE(editedFd, 0);
    Mapping font{mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE, fontFd, 0), kSize};
    // Private and writable: the changed pages exist only in this mapping.
    Mapping edited{mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE, editedFd, 0), kSize};
    Mapping anonymous{
        mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0), kSize};
    close(fontFd);
    close(editedFd);
    ASSERT_NE(font.at, MAP_FAILED);
    ASSERT_NE(edited.at, MAP_FAILED);
    ASSERT_NE(anonymous.at, MAP_FAILED);
    unsigned sum = 0;
    for (size_t i = 0; i < kSize; i += 4096) sum += font.bytes()[i];
    std::memset(edited.bytes(), 0x5a, kSize);
    // Written, then read-only: its changes are kept only in this mapping's private copies.
    ASSERT_EQ(mprotect(edited.at, kSize, PROT_READ), 0);
    std::memset(anonymous.bytes(), 0xa5, kSize);
    ASSERT_GT(ResidentKb(font.at), 512) << sum;

    const MemoryReleased released = ReleaseIdleMemory();
    EXPECT_GE(released.fontMappings, 1u);
    EXPECT_LT(ResidentKb(font.at), 64);
    EXPECT_EQ(std::memcmp(font.at, content.data(), kSize), 0);
    for (size_t i = 0; i < kSize; ++i) {
        ASSERT_EQ(edited.bytes()[i], 0x5a) << i;
        ASSERT_EQ(anonymous.bytes()[i], 0xa5) << i;
    }
    fs::remove_all(folder);
}

TEST(MemoryReleaseTest, FontFileNames) {
    for (const char* name : {"/usr/share/fonts/NotoSansCJK-Regular.ttc", "a.TTF", "b.otf", "c.otc",
                             "d.pfb", "e.pcf.gz", "f.PFA"})
        EXPECT_TRUE(IsFontFileName(name)) << name;
    for (const char* name : {"", "ttf", "/usr/lib/libQt6Gui.so.6", "fonts.conf", "x.ttf.bak",
                             "/memfd:xorg (deleted)", "a.gz"})
        EXPECT_FALSE(IsFontFileName(name)) << name;
}

}  // namespace
}  // namespace quillet
