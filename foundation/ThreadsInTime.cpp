#include "foundation/ThreadsInTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// A new round moves the mean by this share: one round's chance (a thread preempted once) does
// not drop a thread, a lasting change is followed within some ten rounds.
constexpr double kRoundWeight = 1.0 / 8;
// Threads beyond those in time: one, which takes a core that frees up during the round.
constexpr int kBeyondInTime = 1;
// The count changes only once the mean lies this far from it, so that frames whose time is
// compared thread count by thread count are not told of a new count every few rounds.
constexpr double kHysteresis = 0.75;

}  // namespace

int64_t CthreadsInTime::clockNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

CthreadsInTime::CthreadsInTime(int most)
    : most_(std::max(most, 1)), inTime_(most_), threads_(most_) {}

void CthreadsInTime::add(int used, int late) {
    inTime_ += (std::max(used - late, 1) - inTime_) * kRoundWeight;
    const double wanted = std::min(inTime_ + kBeyondInTime, double(most_));
    if (std::fabs(wanted - threads_) >= kHysteresis)
        threads_ = std::clamp(int(std::lround(wanted)), 1, most_);
}

void CthreadsInTime::begin(uint32_t round, int woken, int64_t now) {
    round_ = round;
    woken_ = woken;
    began_ = now;
    ended_ = 0;
}
