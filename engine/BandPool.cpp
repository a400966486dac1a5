#include "engine/BandPool.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

void relax() {
#if defined(__SSE2__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// A thread with nothing to do polls a little (the recording thread publishes in quick
// succession), then polls only after offering its core to any other thread waiting for one, then
// sleeps. On a machine busy with other work, a polling thread kept the core from a thread that
// held a band, and the whole frame waited for that one.
constexpr int kPollsBeforeYield = 64;
constexpr int kPollsBeforeSleep = 512;

// Between the polls that found nothing to do.
void idle(int polls) {
    if (polls < kPollsBeforeYield)
        relax();
    else
        std::this_thread::yield();
}

}  // namespace

CbandPool::CbandPool(CbandWork& work, int threads)
    : work_(work), threads_(std::max(threads, 1)), bands_(new Band[kMaxBands]) {
    workers_.reserve(size_t(threads_ - 1));
    for (int k = 1; k < threads_; ++k) workers_.emplace_back([this, k] { workerLoop(k); });
}

CbandPool::~CbandPool() {
    stop_.store(true, std::memory_order_release);
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void CbandPool::setBands(int bands, int64_t recorded) {
    bands = std::clamp(bands, 1, kMaxBands);
    const int64_t upto = std::max(recorded, published_.load(std::memory_order_relaxed));
    for (int b = 0; b < kMaxBands; ++b) bands_[b].done.store(upto, std::memory_order_release);
    published_.store(upto, std::memory_order_release);
    bandCount_.store(bands, std::memory_order_release);
}

void CbandPool::publish(int64_t count) {
    if (count <= published_.load(std::memory_order_relaxed)) return;
    published_.store(count, std::memory_order_release);
    if (workers_.empty()) return;
    wake_.fetch_add(1, std::memory_order_release);
    wake_.notify_all();
}

bool CbandPool::runOne(int index) {
    Band& band = bands_[index];
    const int64_t upto = published_.load(std::memory_order_acquire);
    if (band.done.load(std::memory_order_acquire) >= upto) return false;
    if (band.busy.exchange(true, std::memory_order_acquire)) return false;
    bool ran = false;
    // The bands may have been cut anew since this pass began: a band that is no longer one is
    // left alone.
    if (index < bandCount_.load(std::memory_order_acquire)) {
        const int64_t from = band.done.load(std::memory_order_relaxed);
        const int64_t to = published_.load(std::memory_order_acquire);
        if (from < to) {
            work_.runBand(index, from, to);
            band.done.store(to, std::memory_order_release);
            ran = true;
        }
    }
    band.busy.store(false, std::memory_order_release);
    return ran;
}

bool CbandPool::runSome(int thread) {
    const int bands = bandCount_.load(std::memory_order_acquire);
    bool ran = false;
    // A thread's own bands first (every threads-th from its number): drawn by the same core
    // frame after frame, their pixels and coverage stay in its cache instead of moving over
    // from another core's. Then any band with work waiting, from a place of the thread's own,
    // so that threads do not all queue on the same one.
    for (int index = thread; index < bands; index += threads_) ran |= runOne(index);
    const int first = thread * 7;
    for (int k = 0; k < bands; ++k) ran |= runOne((first + k) % bands);
    return ran;
}

int64_t CbandPool::doneByAll() const {
    const int bands = bandCount_.load(std::memory_order_acquire);
    int64_t least = published_.load(std::memory_order_acquire);
    for (int b = 0; b < bands; ++b)
        least = std::min(least, bands_[b].done.load(std::memory_order_acquire));
    return least;
}

void CbandPool::waitUntilDone(int64_t upto) {
    int polls = 0;
    while (doneByAll() < upto)
        if (!runSome(0)) idle(++polls);
}

void CbandPool::drain() {
    waitUntilDone(published_.load(std::memory_order_relaxed));
}

void CbandPool::workerLoop(int index) {
    int polls = 0;
    while (!stop_.load(std::memory_order_acquire)) {
        const uint32_t seen = wake_.load(std::memory_order_acquire);
        if (runSome(index)) {
            polls = 0;
        } else if (++polls < kPollsBeforeSleep) {
            idle(polls);
        } else {
            polls = 0;
            wake_.wait(seen, std::memory_order_acquire);
        }
    }
}
