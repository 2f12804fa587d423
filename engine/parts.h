// Work on the records of a large table in parts, each on a thread of its own (InParts): the
// query of the views and the roll's first look at every record. Each part reads what nothing
// changes meanwhile and writes only its own items.
#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>

#include "core/in_parts.h"

namespace quillet {

// Tables people keep (hundreds to a few thousand records) are worked on one thread: a part
// of its own pays only from this many items, where a large table's query or roll is felt.
inline constexpr size_t kItemsPerPart = 5000;
inline constexpr size_t kMostParts = 8;

// How many parts count items are worked in.
inline size_t PartsFor(size_t count) {
    const size_t cores = Processors();
    return std::clamp<size_t>(count / kItemsPerPart, 1, std::min(kMostParts, cores));
}

}  // namespace quillet
