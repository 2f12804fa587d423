#include "platform/memory_release.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif

namespace quillet {

namespace {
bool EndsWithNoCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    text.remove_prefix(text.size() - end.size());
    for (size_t i = 0; i < end.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != end[i]) return false;
    return true;
}
}  // namespace

bool IsFontFileName(std::string_view path) {
    if (EndsWithNoCase(path, ".gz")) path.remove_suffix(3);
    for (const std::string_view suffix : {".ttf", ".otf", ".ttc", ".otc", ".pfb", ".pfa", ".pcf"})
        if (EndsWithNoCase(path, suffix)) return true;
    return false;
}

void SetUpProgramHeap() {
#if defined(__linux__)
    mallopt(M_ARENA_MAX, 8);
    mallopt(M_TRIM_THRESHOLD, 2 << 20);
#endif
}

MemoryReleased ReleaseIdleMemory() {
    MemoryReleased released;
#if defined(__linux__)
    malloc_trim(0);
    // The font files are mapped private and read-only: their pages are the file's own, never
    // changed, so letting them go loses nothing and the next read maps them again. Only such
    // mappings are touched, and only while none of their pages is a private copy (a mapping
    // once written and then made read-only keeps its changes only there); and only from the
    // thread that owns the fonts, so that none of them can be unmapped meanwhile.
    std::FILE* smaps = std::fopen("/proc/self/smaps", "re");
    if (!smaps) return released;
    struct Candidate {
        uintptr_t from = 0, to = 0;
        bool font = false;
        bool copied = false;
    } current;
    auto finish = [&] {
        if (current.font && !current.copied &&
            madvise(reinterpret_cast<void*>(current.from), current.to - current.from,
                    MADV_DONTNEED) == 0)
            ++released.fontMappings;
        current = {};
    };
    char line[4096 + 256];
    while (std::fgets(line, sizeof line, smaps)) {
        uintptr_t from = 0, to = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %7s %*s %*s %*s %n", &from, &to, perms,
                        &pathAt) >= 3 &&
            pathAt > 0) {
            // The first line of a mapping.
            finish();
            std::string_view path(line + pathAt);
            while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
                path.remove_suffix(1);
            current.from = from;
            current.to = to;
            current.font = std::strcmp(perms, "r--p") == 0 && !path.empty() &&
                           path.front() == '/' && IsFontFileName(path);
            continue;
        }
        unsigned long kb = 0;
        if (current.font &&
            (std::sscanf(line, "Anonymous: %lu", &kb) == 1 ||
             std::sscanf(line, "AnonHugePages: %lu", &kb) == 1 ||
             std::sscanf(line, "Swap: %lu", &kb) == 1) &&
            kb > 0)
            current.copied = true;
    }
    finish();
    std::fclose(smaps);
#endif
    return released;
}

}  // namespace quillet
