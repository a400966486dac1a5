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

// Polls before a worker sleeps: the recording thread publishes in quick succession.
constexpr int kSpinsBeforeSleep = 2000;

}  // namespace

CbandPool::CbandPool(CbandWork& work, int threads) : work_(work), bands_(new Band[kMaxBands]) {
    threads = std::max(threads, 1);
    workers_.reserve(size_t(threads - 1));
    for (int k = 1; k < threads; ++k) workers_.emplace_back([this, k] { workerLoop(k); });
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

bool CbandPool::runSome(int first) {
    const int bands = bandCount_.load(std::memory_order_acquire);
    bool ran = false;
    for (int k = 0; k < bands; ++k) {
        const int index = (first + k) % bands;
        Band& band = bands_[index];
        const int64_t upto = published_.load(std::memory_order_acquire);
        if (band.done.load(std::memory_order_acquire) >= upto) continue;
        if (band.busy.exchange(true, std::memory_order_acquire)) continue;
        // The bands may have been cut anew since this pass began: a band that is no longer one
        // is left alone.
        if (index >= bandCount_.load(std::memory_order_acquire)) {
            band.busy.store(false, std::memory_order_release);
            continue;
        }
        const int64_t from = band.done.load(std::memory_order_relaxed);
        const int64_t to = published_.load(std::memory_order_acquire);
        if (from < to) {
            work_.runBand(index, from, to);
            band.done.store(to, std::memory_order_release);
            ran = true;
        }
        band.busy.store(false, std::memory_order_release);
    }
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
    while (doneByAll() < upto)
        if (!runSome(0)) relax();
}

void CbandPool::drain() {
    waitUntilDone(published_.load(std::memory_order_relaxed));
}

void CbandPool::workerLoop(int index) {
    int spins = 0;
    while (!stop_.load(std::memory_order_acquire)) {
        const uint32_t seen = wake_.load(std::memory_order_acquire);
        // Workers start on different bands, so that they do not all queue on the first.
        if (runSome(index * 7)) {
            spins = 0;
            continue;
        }
        if (++spins < kSpinsBeforeSleep) {
            relax();
            continue;
        }
        spins = 0;
        wake_.wait(seen, std::memory_order_acquire);
    }
}
