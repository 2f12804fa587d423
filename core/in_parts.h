// InParts: one piece of work split into parts, each on a thread of its own (the first on the
// calling thread). Used for the large tables' loads, queries and rolls.
#pragma once

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace quillet {

// work(k, from, to) for the parts k of count items, part 0 on this thread; a part whose thread
// cannot be had is worked here. What a part throws is thrown here, after every part ended.
template <class Work>
void InParts(size_t parts, size_t count, const Work& work) {
    auto range = [&](size_t k) { work(k, count * k / parts, count * (k + 1) / parts); };
    if (parts <= 1) {
        range(0);
        return;
    }
    std::vector<std::exception_ptr> failures(parts);
    auto runPart = [&](size_t k) {
        try {
            range(k);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(parts - 1);
    for (size_t k = 1; k < parts; ++k) {
        try {
            threads.emplace_back(runPart, k);
        } catch (const std::system_error&) {
            runPart(k);
        }
    }
    runPart(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace quillet
