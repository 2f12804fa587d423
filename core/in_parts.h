// InParts: one piece of work split into parts, worked side by side by the calling thread and
// a few threads kept for it (the large tables' loads, queries and rolls). Starting a thread
// costs about as much as a part of a small table's work, and a load or a query has several
// such steps one after another: the helpers are started once, at the first large piece of
// work, and wait for the next one.
#pragma once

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
        {
            std::lock_guard lock(mutex_);
            start(parts - 1);
            job_ = &part;
            failures_ = &failures;
            parts_ = parts;
            next_.store(0);
            left_ = parts;
            ++round_;
        }
        wake_.notify_all();
        work();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return left_ == 0; });
        job_ = nullptr;
        return true;
    }

  private:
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

    // Takes parts of the current work until none is left.
    void work() {
        for (;;) {
            const size_t k = next_.fetch_add(1);
            if (k >= parts_) return;
            try {
                (*job_)(k);
            } catch (...) {
                (*failures_)[k] = std::current_exception();
            }
            std::lock_guard lock(mutex_);
            if (--left_ == 0) done_.notify_all();
        }
    }

    void serve() {
        unsigned long seen = 0;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return round_ != seen; });
                seen = round_;
                if (!job_) continue;
            }
            work();
        }
    }

    std::mutex busy_;  // held by the caller whose work the helpers do
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(size_t)>* job_ = nullptr;
    std::vector<std::exception_ptr>* failures_ = nullptr;
    size_t parts_ = 0;
    std::atomic<size_t> next_{0};
    size_t left_ = 0;
    unsigned long round_ = 0;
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
