#include "platform/memory_release.h"

#if defined(__linux__)
#include <malloc.h>
#endif

namespace quillet {

void SetUpProgramHeap() {
#if defined(__linux__)
    mallopt(M_ARENA_MAX, 8);
    mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
}

void ReleaseIdleMemory() {
#if defined(__linux__)
    malloc_trim(0);
#endif
}

}  // namespace quillet
