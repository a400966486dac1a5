#include "scene/WorkerPool.h"

#include <algorithm>

int CworkerPool::defaultThreadCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : int(std::min(cores, 256u));
}

CworkerPool::CworkerPool(int threads) {
    const int total = threads > 0 ? std::min(threads, 256) : defaultThreadCount();
    workers_.reserve(size_t(total - 1));
    for (int i = 1; i < total; ++i) workers_.emplace_back([this] { workerLoop(); });
}

CworkerPool::~CworkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void CworkerPool::takeChunks() {
    for (;;) {
        const int32_t begin = next_.fetch_add(chunk_, std::memory_order_relaxed);
        if (begin >= count_) return;
        (*body_)(begin, std::min(count_, begin + chunk_));
    }
}

void CworkerPool::workerLoop() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        takeChunks();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--busy_ == 0) done_.notify_one();
        }
    }
}

void CworkerPool::run(int32_t count, const std::function<void(int32_t, int32_t)>& body) {
    if (count <= 0) return;
    if (workers_.empty()) {
        body(0, count);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = &body;
        count_ = count;
        // Small chunks keep the threads even when the work per index varies a lot.
        chunk_ = std::max<int32_t>(1, count / (threadCount() * 16));
        next_.store(0, std::memory_order_relaxed);
        busy_ = int(workers_.size());
        ++generation_;
    }
    wake_.notify_all();
    takeChunks();
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return busy_ == 0; });
    body_ = nullptr;
}
