#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/ThreadsInTime.h"
#include "foundation/WakeSignal.h"

// The work of a run of passes whose chunks any thread may compute again, so that a pass never
// waits for a thread that is slow or not running: compute reads what the pass reads through
// atomics and writes only the thread's own scratch; the first copy of a chunk to finish is
// committed, the others are dropped.
class CpassWork {
public:
    // Computes indices [begin, end) of pass `pass` into thread's scratch (thread 0 is the caller,
    // 1.. the workers); false when the pass is no longer the current one, so the copy is dropped.
    // Values may be torn for a copy that is dropped; one that is kept read none that changed.
    virtual bool compute(uint32_t pass, int32_t begin, int32_t end, int thread) = 0;
    // Publishes thread's scratch for [begin, end): once for each chunk of each pass.
    virtual void commit(int32_t begin, int32_t end, int thread) = 0;
    // Reads what commit published for [begin, end), on the calling thread, chunk after chunk in
    // index order while the pass goes on: a sum that must be taken in index order is taken there
    // instead of after the pass. Every chunk is folded before the pass returns.
    virtual void fold(int32_t /*begin*/, int32_t /*end*/) {}
    // Work that may spare a later pass some of its own, for a worker that has no chunk of `pass`
    // left to compute: one short piece, false when there is none. It changes nothing that a
    // pass commits, only how soon the passes get there.
    virtual bool speculate(uint32_t /*pass*/, int /*thread*/) { return false; }

protected:
    ~CpassWork() = default;
};

// A fixed set of threads that run one loop at a time: body(begin, end) over the index range,
// cut into chunks that the threads take in turn. The calling thread works too and returns when
// every index is done. Results are the same for any thread count as long as the body of one
// index writes only what belongs to that index.
//
// An idle worker spins briefly, then sleeps on a futex. A loop wakes every worker it has chunks
// for: chunks claimed one at a time share a busy machine out by themselves, a thread that loses
// its core holds up only the chunk it is on, and one that gets no core in time is not waited for.
// Passes, which wait for their slowest thread, run in a pool of one thread per core on the threads
// that came in time to the passes before (see CthreadsInTime); a chunk whose thread gets no core is
// copied by another.
class CworkerPool {
public:
    // threads: how many threads work, the caller included; 0 or less: one per usable core, of
    // which passes use those that their threads show to be free.
    explicit CworkerPool(int threads);
    ~CworkerPool();
    CworkerPool(const CworkerPool&) = delete;
    CworkerPool& operator=(const CworkerPool&) = delete;

    int threadCount() const { return int(workers_.size()) + 1; }
    void run(int32_t count, const std::function<void(int32_t begin, int32_t end)>& body);

    static int defaultThreadCount();
    // The most indices one chunk of a pass over count indices gets.
    int32_t passChunkSize(int32_t count) const;

    // Passes of count indices over the same work, one after another: each returns once every
    // chunk is committed, whether or not every thread has come back from it. While passes are
    // open the pool runs nothing else; closing waits until every thread is out of the work.
    class Passes {
    public:
        Passes(CworkerPool& pool, int32_t count, CpassWork& work);
        ~Passes();
        Passes(const Passes&) = delete;
        Passes& operator=(const Passes&) = delete;
        // The number the next pass hands to compute.
        uint32_t next() const;
        void run();

    private:
        CworkerPool& pool_;
    };

private:
    struct Worker {
        CwakeSignal go;
        // The raises this worker has answered in full: closing passes waits for every raise.
        std::atomic<uint32_t> answered{0};
        // When it began the passes it was woken for.
        CroundArrival arrival;
        std::thread thread;
    };
    // One chunk of the passes: the last pass a copy won it for, the last pass its commit is
    // written for, the copies running now and when the first of them began (steady clock, ns).
    // A line of its own: threads on neighbouring chunks would otherwise pass the line around.
    struct alignas(64) PassChunk {
        std::atomic<uint32_t> committed{0};
        std::atomic<uint32_t> published{0};
        std::atomic<int32_t> copies{0};
        std::atomic<int64_t> startedAt{0};
    };
    // The most indices one chunk gets, for count indices cut into chunksPerThread a thread.
    int32_t chunkSize(int32_t count, int32_t chunksPerThread) const;
    void workerLoop(Worker& self, int thread);
    void takeChunks();
    // Joins the current loop; false when there is none or it is closing.
    bool enterLoop();
    void openPasses(int32_t count, CpassWork& work);
    void runPass();
    void closePasses();
    // This thread's share of the current pass: chunks claimed first, then, until the pass ends,
    // copies of chunks whose threads seem to have lost their core.
    void workOnPass(int thread);
    void runCopy(uint32_t pass, int32_t chunk, int thread);
    // The calling thread folds the chunks committed so far, in index order.
    void foldCommitted(uint32_t pass);
    // An open chunk to copy now: one that nobody computes (claimed after its pass ended), else
    // the least copied of those running far longer than a chunk takes; kNoChunkOpen when every
    // chunk is committed, kNoneStalled when the open ones are still in time.
    static constexpr int32_t kNoChunkOpen = -1;
    static constexpr int32_t kNoneStalled = -2;
    int32_t chunkToCopy(uint32_t pass, int thread, int64_t now) const;
    int64_t stallAfterNanos() const;

    std::vector<std::unique_ptr<Worker>> workers_;
    std::atomic<bool> stopping_{false};
    // The current loop's gate: kLoopOpen while its chunks are handed out, and the workers in it.
    // The calling thread closes it once every chunk is taken and waits only for the workers
    // inside, not for those woken that have yet to get a core; the last one out raises done_.
    static constexpr uint32_t kLoopOpen = 1u << 31;
    std::atomic<uint32_t> loopGate_{0};
    CwakeSignal done_;

    // The current loop; written before its workers are raised, read by them during it.
    const std::function<void(int32_t, int32_t)>* body_ = nullptr;
    int32_t count_ = 0;
    int32_t chunk_ = 1;
    alignas(64) std::atomic<int32_t> next_{0};

    // The open passes (none: work_ is null). Chunk sizes, work and chunk table are fixed while
    // they are open; pass_ names the current pass, and a chunk is committed for it exactly once.
    CpassWork* work_ = nullptr;
    std::atomic<bool> passesOpen_{false};
    int32_t passCount_ = 0;
    int32_t passChunk_ = 1;
    int32_t passChunks_ = 0;
    std::unique_ptr<PassChunk[]> chunks_;
    alignas(64) std::atomic<uint32_t> pass_{0};
    alignas(64) std::atomic<int32_t> passNext_{0};
    alignas(64) std::atomic<int32_t> committed_{0};
    int32_t folded_ = 0;  // the chunks of the current pass folded, by the calling thread
    // A running mean of the time a committed copy took to compute, in ns.
    alignas(64) std::atomic<int64_t> chunkNanos_{0};

    // The threads that passes use; a pool of a given size uses them all.
    const bool adaptive_;
    CthreadsInTime passThreads_;
};
