#include "scene/WorkerPool.h"

#include <algorithm>

#include "foundation/FreeCores.h"

namespace {

// Chunks a thread: small chunks keep the threads even when the work per index varies a lot.
constexpr int32_t kChunksPerThread = 16;
// Loops between two looks at the free cores: a radiosity run makes thousands of loops of a
// millisecond or so each.
constexpr int kLoopsPerLook = 64;

}  // namespace

int CworkerPool::defaultThreadCount() {
    return std::min(usableCores(), 256);
}

CworkerPool::CworkerPool(int threads) : adaptive_(threads <= 0) {
    const int total = threads > 0 ? std::min(threads, 256) : defaultThreadCount();
    workers_.reserve(size_t(total - 1));
    for (int i = 1; i < total; ++i) {
        workers_.push_back(std::make_unique<Worker>());
        Worker& worker = *workers_.back();
        worker.thread = std::thread([this, &worker] { workerLoop(worker); });
    }
}

CworkerPool::~CworkerPool() {
    stopping_.store(true, std::memory_order_seq_cst);
    for (auto& worker : workers_) worker->go.raise();
    for (auto& worker : workers_) worker->thread.join();
}

void CworkerPool::takeChunks() {
    for (;;) {
        const int32_t begin = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (begin >= count_) return;
        (*body_)(begin, std::min(count_, begin + chunk_));
    }
}

void CworkerPool::workerLoop(Worker& self) {
    uint32_t seen = 0;
    for (;;) {
        self.go.wait(seen);
        seen = self.go.count();
        if (stopping_.load(std::memory_order_acquire)) return;
        takeChunks();
        if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) done_.raise();
    }
}

int CworkerPool::helpersFor(int32_t chunks) {
    if (!adaptive_) {
        helpers_ = int(workers_.size());
    } else if (loopsSinceAsked_ == 0) {
        // Workers still spinning from the last loop count as running: they are the pool's own.
        int awake = 1;
        for (const auto& worker : workers_) awake += worker->go.sleeping() ? 0 : 1;
        helpers_ = std::min(freeCores(awake), threadCount()) - 1;
    }
    loopsSinceAsked_ = (loopsSinceAsked_ + 1) % kLoopsPerLook;
    return int(std::min<int32_t>(helpers_, chunks - 1));
}

void CworkerPool::run(int32_t count, const std::function<void(int32_t, int32_t)>& body) {
    if (count <= 0) return;
    chunk_ = std::max<int32_t>(1, count / (threadCount() * kChunksPerThread));
    const int helpers = workers_.empty() ? 0 : helpersFor((count + chunk_ - 1) / chunk_);
    if (helpers == 0) {
        body(0, count);
        return;
    }
    body_ = &body;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    busy_.store(helpers, std::memory_order_relaxed);
    for (int k = 0; k < helpers; ++k) workers_[size_t(k)]->go.raise();
    takeChunks();
    // The count is read before busy_: a last worker that leaves after the look raises it anew.
    for (;;) {
        const uint32_t seen = done_.count();
        if (busy_.load(std::memory_order_acquire) == 0) break;
        done_.wait(seen, [&] { return busy_.load(std::memory_order_acquire) != 0; });
    }
    body_ = nullptr;
}
