// InParts: one piece of work split into parts, worked side by side by the calling thread and
// a few threads kept for it (the large tables' loads, queries and rolls). Starting a thread
// costs about as much as a part of a small table's work, and a load or a query has several
// such steps one after another: the helpers are started once, at the first large piece of
// work, and wait for the next one.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quillet {

// The processors there are, for sizing work in parts (asked of the system once: the answer
// is read from a file each time).
inline size_t Processors() {
    static const size_t count = std::max(1u, std::thread::hardware_concurrency());
    return count;
}

// The threads kept for InParts. One piece of work at a time: a caller that finds them busy
// (another thread's work, or a part that itself works in parts) starts threads of its own.
class PartHelpers {
  public:
    static constexpr size_t kMostHelpers = 7;

    static PartHelpers& Shared() {
        // Never taken down: the helpers wait until the process ends.
        static PartHelpers* helpers = new PartHelpers;
        return *helpers;
    }

    // Runs part(k) for every k below parts, on this thread and on the helpers; false (and
    // nothing run) when the helpers are busy. What a part throws is kept in failures[k].
    bool run(size_t parts, const std::function<void(size_t)>& part,
             std::vector<std::exception_ptr>& failures) {
        std::unique_lock busy(busy_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        Round round(part, failures, parts);
        {
            std::lock_guard lock(mutex_);
            start(parts - 1);
            current_ = &round;
            ++generation_;
        }
        wake_.notify_all();
        work(round);
        // Every part done, and no helper still looking at this round (it lives on this stack).
        std::unique_lock lock(mutex_);
        current_ = nullptr;
        done_.wait(lock, [&round] { return round.left == 0 && round.inside == 0; });
        return true;
    }

  private:
    // One piece of work: its parts are taken by number, each once.
    struct Round {
        Round(const std::function<void(size_t)>& job, std::vector<std::exception_ptr>& failures,
              size_t parts)
            : job(job), failures(failures), parts(parts), left(parts) {}
        const std::function<void(size_t)>& job;
        std::vector<std::exception_ptr>& failures;
        const size_t parts;
        std::atomic<size_t> next{0};
        size_t left;        // parts not done yet (under mutex_)
        size_t inside = 0;  // helpers working on the round (under mutex_)
    };

    PartHelpers() = default;

    // Starts helpers up to count (and up to kMostHelpers); fewer when the system has no more.
    void start(size_t count) {
        while (threads_.size() < count && threads_.size() < kMostHelpers) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                return;  // the parts left are worked by the threads there are
            }
        }
    }

    // Takes parts of a round until none is left.
    void work(Round& round) {
        for (;;) {
            const size_t k = round.next.fetch_add(1);
            if (k >= round.parts) return;
            try {
                round.job(k);
            } catch (...) {
                round.failures[k] = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (--round.left == 0 && round.inside == 0) done_.notify_all();
        }
    }

    void serve() {
        unsigned long seen = 0;
        for (;;) {
            Round* round = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return generation_ != seen; });
                seen = generation_;
                round = current_;
                if (!round) continue;  // woken after that round was over
                ++round->inside;
            }
            work(*round);
            std::lock_guard lock(mutex_);
            if (--round->inside == 0 && round->left == 0) done_.notify_all();
        }
    }

    std::mutex busy_;  // held by the caller whose work the helpers do
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    Round* current_ = nullptr;
    unsigned long generation_ = 0;
};

// work(k, from, to) for the parts k of count items, each part once, on this thread and the
// helpers (or threads of its own when they are busy; a part whose thread cannot be had is
// worked here). What a part throws is thrown here, after every part ended.
template <class Work>
void InParts(size_t parts, size_t count, const Work& work) {
    auto range = [&](size_t k) { work(k, count * k / parts, count * (k + 1) / parts); };
    if (parts <= 1) {
        range(0);
        return;
    }
    std::vector<std::exception_ptr> failures(parts);
    const std::function<void(size_t)> part = range;
    if (!PartHelpers::Shared().run(parts, part, failures)) {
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
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace quillet
