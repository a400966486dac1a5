#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/WakeSignal.h"

// A fixed set of threads that run one loop at a time: body(begin, end) over the index range,
// cut into chunks that the threads take in turn. The calling thread works too and returns when
// every index is done. Results are the same for any thread count as long as the body of one
// index writes only what belongs to that index.
//
// An idle worker spins briefly, then sleeps on a futex; a loop wakes only as many workers as it
// has chunks for, and in a pool of one thread per core no more than the cores free then.
class CworkerPool {
public:
    // threads: how many threads work, the caller included; 0 or less: one per core, of which a
    // loop uses only the cores that nothing else runs on at the time.
    explicit CworkerPool(int threads);
    ~CworkerPool();
    CworkerPool(const CworkerPool&) = delete;
    CworkerPool& operator=(const CworkerPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }
    void run(int32_t count, const std::function<void(int32_t begin, int32_t end)>& body);

    static int defaultThreadCount();

private:
    struct Worker {
        CwakeSignal go;
        std::thread thread;
    };
    void workerLoop(Worker& self);
    void takeChunks();
    // Workers to wake for a loop of this many chunks.
    int helpersFor(int32_t chunks);

    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<bool> stopping_{false};
    // The workers still in the current loop; the last one out raises done_.
    std::atomic<int> busy_{0};
    CwakeSignal done_;

    // The current loop; written before its workers are raised, read by them during it.
    const std::function<void(int32_t, int32_t)>* body_ = nullptr;
    int32_t count_ = 0;
    int32_t chunk_ = 1;
    alignas(64) std::atomic<int32_t> next_{0};

    // The free cores, asked again after this many loops (asking reads a file).
    const bool adaptive_;
    int helpers_ = 0;
    int loopsSinceAsked_ = 0;
};
