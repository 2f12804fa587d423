// Room for the large arrays of a load (the file's bytes, one slot per record, the compiled
// records): reserved, and asked of the system in huge pages. Touching fresh memory one small
// page at a time cost a load of 100,000 records a quarter of its time, most of it on one
// thread; in pages of 2 MiB the same memory comes in a few hundred times fewer steps. The
// advice is only that: without huge pages nothing changes but the speed.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace quillet {

// Asks for huge pages for the whole 2 MiB pages within bytes at data (a buffer of its own,
// not yet touched, such as fresh capacity of a vector or string).
inline void AdviseHugePages(const void* data, size_t bytes) {
    constexpr uintptr_t kHuge = uintptr_t{1} << 21;
    constexpr size_t kWorthIt = 4 * kHuge;  // below this the small pages cost little
    if (bytes < kWorthIt) return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = (begin + bytes) & ~(kHuge - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

// Reserves room for count elements in a vector (or string); fresh room is asked for in huge
// pages.
template <class Container>
void ReserveLarge(Container& c, size_t count) {
    if (count <= c.capacity()) return;
    c.reserve(count);
    AdviseHugePages(c.data() + c.size(), (c.capacity() - c.size()) * sizeof(*c.data()));
}

}  // namespace quillet
