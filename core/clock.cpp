#include "core/clock.h"

#include <sys/time.h>
#include <time.h>

namespace quillet {

DateValue SystemClock::now() const {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const time_t secs = tv.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    const auto day = TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    const double ms = local.tm_hour * 3600000.0 + local.tm_min * 60000.0 + local.tm_sec * 1000.0 +
                      static_cast<double>(tv.tv_usec / 1000);
    return (day ? *day : 0) + ms / 86400000.0;
}

uint32_t SystemClock::tickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

uint64_t SystemClock::steadyMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);  // stops during suspend, unlike CLOCK_BOOTTIME
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace quillet
