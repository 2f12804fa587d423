// Work in parts: every item is worked exactly once, whatever the number of parts, when the
// helpers are busy with another thread's work, when a part works in parts itself, and when a
// part throws.
#include "core/in_parts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quillet {
namespace {

// Runs rounds of work of 1 to 9 parts; each round counts every item it was given.
void RunRounds(int rounds, unsigned seed, std::atomic<int>& wrong) {
    unsigned x = seed;
    for (int r = 0; r < rounds; ++r) {
        x = x * 1103515245u + 12345u;
        const size_t parts = 1 + (x >> 16) % 9;
        const size_t count = (x >> 8) % 200;
        std::vector<std::atomic<int>> seen(count);
        InParts(parts, count, [&](size_t, size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) seen[i].fetch_add(1);
        });
        for (const std::atomic<int>& s : seen)
            if (s.load() != 1) wrong.fetch_add(1);
    }
}

TEST(InParts, EveryItemOnceFromSeveralThreadsAtOnceAndFromWithinAPart) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> callers;
    for (unsigned t = 0; t < 4; ++t)
        callers.emplace_back([&wrong, t] { RunRounds(3000, 7 + t, wrong); });
    RunRounds(3000, 1, wrong);
    for (std::thread& c : callers) c.join();
    EXPECT_EQ(wrong.load(), 0);

    // Work in parts inside a part.
    std::vector<std::atomic<int>> seen(64);
    InParts(4, 4, [&](size_t k, size_t, size_t) {
        InParts(4, 16, [&](size_t, size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) seen[k * 16 + i].fetch_add(1);
        });
    });
    for (const std::atomic<int>& s : seen) EXPECT_EQ(s.load(), 1);
}

TEST(InParts, APartThatThrowsIsThrownAfterEveryPartEnded) {
    std::atomic<int> ended{0};
    EXPECT_THROW(InParts(6, 6,
                         [&](size_t k, size_t, size_t) {
                             ended.fetch_add(1);
                             if (k == 2) throw std::runtime_error("part 2");
                         }),
                 std::runtime_error);
    EXPECT_EQ(ended.load(), 6);
    // The helpers take the next piece of work as before.
    std::atomic<int> items{0};
    InParts(8, 1000, [&](size_t, size_t from, size_t to) { items.fetch_add(int(to - from)); });
    EXPECT_EQ(items.load(), 1000);
}

}  // namespace
}  // namespace quillet
