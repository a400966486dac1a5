#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A fixed set of threads that run one loop at a time: body(begin, end) over the index range,
// cut into chunks that the threads take in turn. The calling thread works too and returns when
// every index is done. Results are the same for any thread count as long as the body of one
// index writes only what belongs to that index.
class CworkerPool {
public:
    // threads: how many threads work, the caller included; 0 or less: one per core.
    explicit CworkerPool(int threads);
    ~CworkerPool();
    CworkerPool(const CworkerPool&) = delete;
    CworkerPool& operator=(const CworkerPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }
    void run(int32_t count, const std::function<void(int32_t begin, int32_t end)>& body);

    static int defaultThreadCount();

private:
    void workerLoop();
    void takeChunks();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t generation_ = 0;  // one per loop; guarded by mutex_
    int busy_ = 0;             // workers still in the current loop; guarded by mutex_
    bool stopping_ = false;    // guarded by mutex_

    // The current loop; written before a generation starts, read by the workers during it.
    const std::function<void(int32_t, int32_t)>* body_ = nullptr;
    int32_t count_ = 0;
    int32_t chunk_ = 1;
    std::atomic<int32_t> next_{0};
};
