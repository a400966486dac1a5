#include <gtest/gtest.h>

#include <atomic>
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
