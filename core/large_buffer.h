// Room for the large arrays of a load (one slot per record, the compiled records, the file's
// bytes where they are copied): reserved, and brought in by several threads at once. Touching
// fresh memory one page at a time cost a load of 100,000 records a quarter of its time, all of
// it on one thread; shared out, the system's work of finding and clearing the pages (and, in a
// virtual machine, the host's of handing them over) is done side by side. Huge pages are not
// asked for: where the host hands memory over as it is first touched, a huge page costs its
// small pages one after another on one thread, and waits for the system to make room besides
// (measured on such a machine: the 18 MB of a load's records came in 15 to 30 ms in huge
// pages, and in 6 to 8 ms in small pages on eight threads). Only a request: without it (or on
// a system that lacks it) nothing changes but the speed.
#pragma once

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <type_traits>

#include "core/in_parts.h"

namespace quillet {

// Has the system bring in the whole pages within bytes at data (a buffer of its own, not yet
// touched, such as fresh capacity of a vector or string), in parts on threads of their own.
// The contents are not touched.
inline void PrepareLargeBuffer(const void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t kPage = 4096;
    constexpr size_t kPart = size_t{1} << 20;  // below this a thread costs more than it saves
    if (bytes < 2 * kPart) return;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (begin + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (begin + bytes) & ~(kPage - 1);
    if (to <= from) return;
    const size_t pages = (to - from) / kPage;
    const size_t parts = std::min<size_t>({8, (to - from) / kPart, Processors()});
    InParts(parts, pages, [from](size_t, size_t first, size_t end) {
        // An older system without it: the pages come as they are first touched.
        ::madvise(reinterpret_cast<void*>(from + first * kPage), (end - first) * kPage,
                  MADV_POPULATE_WRITE);
    });
#else
    (void)data;
    (void)bytes;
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

// Room for count items that the parts of a piece of work make in place (placement new), each
// part its own: the room is not cleared beforehand, so that its fresh pages come in on the
// parts' threads side by side instead of on the one that makes the room. The items are not
// destroyed (they must not need it).
template <class Item>
class UnclearedRoom {
    static_assert(std::is_trivially_destructible_v<Item>);

  public:
    UnclearedRoom() = default;
    explicit UnclearedRoom(size_t count) { reset(count); }
    ~UnclearedRoom() { reset(0); }
    UnclearedRoom(const UnclearedRoom&) = delete;
    UnclearedRoom& operator=(const UnclearedRoom&) = delete;

    // Room for count items anew (what the room held is given back).
    void reset(size_t count) {
        if (data_) std::allocator<Item>().deallocate(data_, size_);
        data_ = count ? std::allocator<Item>().allocate(count) : nullptr;
        size_ = count;
    }
    Item& operator[](size_t i) { return data_[i]; }
    size_t size() const { return size_; }
    std::span<Item> items() const { return {data_, size_}; }

  private:
    Item* data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace quillet
