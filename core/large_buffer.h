// Room for the large arrays of a load (the file's bytes, one slot per record, the compiled
// records): reserved, asked of the system in huge pages, and brought in by several threads at
// once. Touching fresh memory one small page at a time cost a load of 100,000 records a
// quarter of its time, most of it on one thread; in pages of 2 MiB the same memory comes in a
// few hundred times fewer steps, and the system's work of finding and clearing it is shared.
// Both are only requests: without them (or on a system that has neither) nothing changes but
// the speed.
#pragma once

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "core/in_parts.h"

namespace quillet {

// Asks for huge pages for the whole 2 MiB pages within bytes at data (a buffer of its own,
// not yet touched, such as fresh capacity of a vector or string), then has the system bring
// the buffer in, in parts on threads of their own. The contents are not touched.
inline void PrepareLargeBuffer(const void* data, size_t bytes) {
    constexpr uintptr_t kHuge = uintptr_t{1} << 21;
    constexpr size_t kWorthIt = 4 * kHuge;  // below this the small pages cost little
    if (bytes < kWorthIt) return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (begin + bytes) & ~(kHuge - 1);
    if (to <= from) return;
#if defined(__linux__)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    const size_t pages = (to - from) / kHuge;
    const size_t parts =
        std::min<size_t>({8, pages, std::max(1u, std::thread::hardware_concurrency())});
    InParts(parts, pages, [from](size_t, size_t first, size_t end) {
        // An older system without it: the pages come as they are first touched.
        ::madvise(reinterpret_cast<void*>(from + first * kHuge), (end - first) * kHuge,
                  MADV_POPULATE_WRITE);
    });
#endif
}

// Reserves room for count elements in a vector (or string) that will be filled; fresh room is
// prepared as above, so it is held from here on (a mere upper bound is reserved as usual).
template <class Container>
void ReserveLarge(Container& c, size_t count) {
    if (count <= c.capacity()) return;
    c.reserve(count);
    PrepareLargeBuffer(c.data() + c.size(), (c.capacity() - c.size()) * sizeof(*c.data()));
}

}  // namespace quillet
