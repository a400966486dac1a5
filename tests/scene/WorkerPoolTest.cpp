#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "scene/WorkerPool.h"

// Every index of every loop is run exactly once, whatever the pool's size and the loop's length,
// loop after loop: the workers sleep between loops and are woken for each one they take part in.
TEST(WorkerPool, EveryIndexOnceInLoopAfterLoop) {
    for (int threads : {1, 3, 0}) {
        CworkerPool pool(threads);
        for (int32_t count : {0, 1, 2, 7, 64, 1000, 1, 333}) {
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            for (int repeat = 0; repeat < 3; ++repeat)
                pool.run(count, [&](int32_t begin, int32_t end) {
                    ASSERT_LE(0, begin);
                    ASSERT_LT(begin, end);
                    ASSERT_LE(end, count);
                    for (int32_t i = begin; i < end; ++i) runs[size_t(i)].fetch_add(1);
                });
            for (int32_t i = 0; i < count; ++i)
                ASSERT_EQ(runs[size_t(i)].load(), 3)
                    << threads << " threads, " << count << ", " << i;
        }
    }
}

// A loop that starts right after another finds its workers still spinning or already asleep:
// both ways it runs in full, and the pool ends with its workers asleep.
TEST(WorkerPool, LoopsBackToBackAndAfterTheWorkersSleep) {
    CworkerPool pool(4);
    int64_t total = 0;
    for (int loop = 0; loop < 2000; ++loop) {
        std::vector<int64_t> part(64, 0);
        pool.run(64, [&](int32_t begin, int32_t end) {
            for (int32_t i = begin; i < end; ++i) part[size_t(i)] = i + loop;
        });
        for (int64_t v : part) total += v;
    }
    EXPECT_EQ(total, 2000 * (63 * 64 / 2) + 64 * (1999 * 2000 / 2));
}

// A pool of one thread per core runs a loop on all of its threads, however busy the machine is:
// each index below waits until every thread has taken one, so a loop on fewer threads would run
// out of time.
TEST(WorkerPool, ALoopRunsOnEveryThreadOfACorePool) {
    CworkerPool pool(0);
    const int threads = pool.threadCount();
    for (int loop = 0; loop < 3; ++loop) {
        std::atomic<int> arrived{0};
        std::atomic<bool> allCame{true};
        pool.run(threads, [&](int32_t begin, int32_t end) {
            ASSERT_EQ(end, begin + 1);
            arrived.fetch_add(1);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (arrived.load() < threads && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            if (arrived.load() < threads) allCame = false;
        });
        EXPECT_TRUE(allCame.load())
            << arrived.load() << " of " << threads << " threads, loop " << loop;
    }
}

namespace {

// Passes over a row of numbers, each pass mixing its number into every entry: entry i of pass p
// becomes 31 x (entry i of pass p - 1) + p + i, worked out in the computing thread's scratch and
// written back on commit, and read back in index order by fold. One worker is slow now and then:
// it sleeps in the middle of a copy, so that the pass goes on without it and it comes back to a
// pass long over, or between winning a chunk and writing it, where fold must not read it yet.
class MixingPasses final : public CpassWork {
public:
    MixingPasses(int32_t count, int threads, int32_t chunk, int slowThread)
        : values(size_t(count), 1),
          commits(size_t(count), 0),
          slowThread_(slowThread),
          chunk_(chunk),
          scratch_(size_t(threads) * size_t(chunk)) {}

    bool compute(uint32_t pass, int32_t begin, int32_t end, int thread) override {
        uint64_t* out = scratch_.data() + size_t(thread) * size_t(chunk_);
        for (int32_t i = begin; i < end; ++i) {
            if (thread == slowThread_ && i == begin && (pass + uint32_t(i)) % 4 == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const uint64_t before =
                std::atomic_ref<uint64_t>(values[size_t(i)]).load(std::memory_order_relaxed);
            out[i - begin] = before * 31 + pass + uint64_t(i);
        }
        return true;
    }
    void commit(int32_t begin, int32_t end, int thread) override {
        const uint64_t* in = scratch_.data() + size_t(thread) * size_t(chunk_);
        if (thread == slowThread_ && begin % 3 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        for (int32_t i = begin; i < end; ++i) {
            std::atomic_ref<uint64_t>(values[size_t(i)])
                .store(in[i - begin], std::memory_order_relaxed);
            ++commits[size_t(i)];
        }
    }
    void fold(int32_t begin, int32_t end) override {
        EXPECT_EQ(begin, folded);
        for (int32_t i = begin; i < end; ++i) seen[size_t(i)] = values[size_t(i)];
        folded = end;
    }

    std::vector<uint64_t> values;
    std::vector<int> commits;
    std::vector<uint64_t> seen = std::vector<uint64_t>(values.size());  // by fold, this pass
    int32_t folded = 0;

private:
    int slowThread_;
    int32_t chunk_;
    std::vector<uint64_t> scratch_;
};

}  // namespace

// Each pass commits every index exactly once, from the pass before it, whatever the pool's size,
// however many threads computed a chunk, and though a worker is asleep in a copy when the pass
// ends; the calling thread folds every chunk in order once it is written; closing the passes
// waits for that worker, so the work may go right after.
TEST(WorkerPoolPasses, EveryIndexCommittedOncePerPassThoughAWorkerIsSlow) {
    struct Case {
        int threads;
        int32_t count;
        int passes;
    };
    for (const Case& c : {Case{1, 100, 5}, Case{2, 1, 20}, Case{3, 7, 40}, Case{4, 1000, 40},
                          Case{8, 333, 60}, Case{0, 500, 30}}) {
        CworkerPool pool(c.threads);
        std::vector<uint64_t> expected(size_t(c.count), 1);
        uint32_t pass = 0;
        // Two runs of passes: the second finds the workers as the first left them.
        for (int run = 0; run < 2; ++run) {
            auto work = std::make_unique<MixingPasses>(c.count, pool.threadCount(),
                                                       pool.passChunkSize(c.count), 1);
            work->values = expected;
            {
                CworkerPool::Passes passes(pool, c.count, *work);
                for (int p = 0; p < c.passes; ++p) {
                    pass = passes.next();
                    work->folded = 0;
                    passes.run();
                    ASSERT_EQ(work->folded, c.count) << c.threads << " threads, pass " << p;
                    for (int32_t i = 0; i < c.count; ++i) {
                        expected[size_t(i)] = expected[size_t(i)] * 31 + pass + uint64_t(i);
                        ASSERT_EQ(work->values[size_t(i)], expected[size_t(i)])
                            << c.threads << " threads, " << c.count << ", pass " << p << ", " << i;
                        ASSERT_EQ(work->seen[size_t(i)], expected[size_t(i)])
                            << c.threads << " threads, " << c.count << ", pass " << p << ", " << i;
                    }
                }
            }
            for (int32_t i = 0; i < c.count; ++i)
                ASSERT_EQ(work->commits[size_t(i)], c.passes) << c.threads << " threads, " << i;
            work.reset();
        }
        // The pool runs plain loops again once the passes are closed.
        std::vector<std::atomic<int>> runs(64);
        pool.run(64, [&](int32_t begin, int32_t end) {
            for (int32_t i = begin; i < end; ++i) runs[size_t(i)].fetch_add(1);
        });
        for (const auto& r : runs) ASSERT_EQ(r.load(), 1);
    }
}
