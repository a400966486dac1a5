/*
 * Reads milliseconds from an injected function if one is set, otherwise from the system's
 * monotonic clock.
 */
#include "platform/Clock.h"

#include <time.h>

namespace platform {

namespace {

std::function<uint32_t()>& injectedClock() {
    static std::function<uint32_t()> clock;
    return clock;
}

}  // namespace

uint32_t timeMs() {
    if (auto& clock = injectedClock()) return clock();
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits: after 4294967295 ms, about 49.7 days, the value wraps to 0.
    return static_cast<uint32_t>(ms);
}

void setClock(std::function<uint32_t()> clock) {
    injectedClock() = std::move(clock);
}

}  // namespace platform
