// Work on the records of a large table in parts, each on a thread of its own (InParts): the
// query of the views and the roll's first look at every record. Each part reads what nothing
// changes meanwhile and writes only its own items.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

#include "core/in_parts.h"

namespace quillet {

// Below this many items a part of its own costs more than it saves (the helper threads are
// kept between pieces of work, so a part need not pay for starting one).
inline constexpr size_t kItemsPerPart = 1000;
inline constexpr size_t kMostParts = 8;

// How many parts count items are worked in.
inline size_t PartsFor(size_t count) {
    const size_t cores = Processors();
    return std::clamp<size_t>(count / kItemsPerPart, 1, std::min(kMostParts, cores));
}

}  // namespace quillet
