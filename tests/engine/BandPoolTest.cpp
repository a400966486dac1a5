#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <semaphore>
#include <thread>
#include <vector>

#include "engine/BandPool.h"

namespace {

// Each row keeps a digest of the commands run over it, in their order: a command lost, run twice,
// run out of order or over rows of another cut changes some row's digest. The rows are written
// by whichever thread runs their band, with nothing but the pool to order those writes.
class DigestWork : public CbandWork {
public:
    static constexpr int kRows = 48;

    void runBand(int band, int bands, int64_t from, int64_t to) override {
        const int r0 = kRows * band / bands, r1 = kRows * (band + 1) / bands;
        for (int64_t command = from; command < to; ++command)
            for (int row = r0; row < r1; ++row) digest[row] = mix(digest[row], command);
    }
    static uint64_t mix(uint64_t digest, int64_t command) {
        return (digest ^ uint64_t(command)) * 0x9E3779B97F4A7C15ull + 1;
    }

    uint64_t digest[kRows] = {};
};

// Every row has run every command, in order.
void expectEveryRow(const DigestWork& work, uint64_t expected, int threads) {
    for (int row = 0; row < DigestWork::kRows; ++row)
        ASSERT_EQ(work.digest[row], expected) << threads << " threads, row " << row;
}

// A picker of whole numbers in [lo, hi], the same on every run.
auto picker(unsigned seed) {
    return [random = std::mt19937(seed)](int lo, int hi) mutable {
        return std::uniform_int_distribution<>(lo, hi)(random);
    };
}

TEST(BandPool, BandsCutAnewBetweenBatchesRunEveryCommandOnceInOrder) {
    auto pick = picker(7);
    for (int threads : {2, 5}) {
        DigestWork work;
        CbandPool pool(work, threads);
        uint64_t expected = 0;
        int64_t published = 0;
        // Short batches and a new cut after each: the workers are often still leaving the bands
        // of one cut when the next is made.
        for (int round = 0; round < 20000; ++round) {
            for (int batch = pick(1, 3); batch > 0; --batch) {
                for (int k = pick(1, 4); k > 0; --k)
                    expected = DigestWork::mix(expected, published++);
                pool.publish(published);
            }
            pool.drain();
            pool.setActiveThreads(pick(1, threads));
            pool.setBands(pick(1, 12), published);
        }
        pool.drain();
        expectEveryRow(work, expected, threads);
    }
}

// A publish may wake fewer workers than there are bands with work, or none: whatever no worker
// takes is run by the thread that waits for it, once and in order.
TEST(BandPool, CommandsPublishedWithFewWorkersWokenAreAllRun) {
    auto pick = picker(11);
    for (int threads : {3, 6}) {
        DigestWork work;
        CbandPool pool(work, threads);
        pool.setBands(2 * threads, 0);
        uint64_t expected = 0;
        int64_t published = 0;
        for (int round = 0; round < 5000; ++round) {
            if (round % 50 == 0) pool.wakeActiveThreads();
            for (int k = pick(1, 8); k > 0; --k) expected = DigestWork::mix(expected, published++);
            pool.publish(published, pick(0, 2));
            if (pick(0, 3) == 0) pool.waitUntilDone(published - pick(0, 4));
        }
        pool.drain();
        expectEveryRow(work, expected, threads);
    }
}

// Holds the worker on band 0 at the steps where it may lose its core: first as it is about to
// take the band, until the recording thread has run the band itself; then once it holds the
// band and has read the cut, until the recording thread has cut the bands anew and published
// more, or waits for the band.
class WorkerHeldOnBandZero : public CbandPoolSteps {
public:
    using Step = CbandPoolSteps::Step;

    void at(Step step, int band) override {
        if (band != 0) return;
        const bool recorder = std::this_thread::get_id() == recorder_;
        if (step == Step::sawWork && !recorder && !sawWork_.exchange(true)) {
            atSawWork_.release();
            takeIt_.acquire();
        } else if (step == Step::sawWork && recorder && !recorderSawWork_.exchange(true)) {
            // The recording thread runs the band only once the worker has looked.
            atSawWork_.acquire();
        } else if (step == Step::readCut && !recorder && !readCut_.exchange(true)) {
            atReadCut.release();
            readOn_.acquire();
        } else if (step == Step::waitsForBand && recorder) {
            letItReadOn();
        }
    }
    void letItTakeTheBand() { takeIt_.release(); }
    void letItReadOn() {
        if (!readingOn_.exchange(true)) readOn_.release();
    }

    std::binary_semaphore atReadCut{0};

private:
    const std::thread::id recorder_ = std::this_thread::get_id();
    std::atomic<bool> sawWork_{false}, recorderSawWork_{false}, readCut_{false}, readingOn_{false};
    std::binary_semaphore atSawWork_{0}, takeIt_{0}, readOn_{0};
};

// A worker that took a band the recording thread had just finished, and read the cut: the next
// cut, and the commands published after it, must not reach that worker as if of the old cut.
TEST(BandPool, ANewCutWaitsForAThreadThatReadTheOldOne) {
    DigestWork work;
    CbandPool pool(work, 2);
    pool.setBands(2, 0);
    WorkerHeldOnBandZero steps;
    pool.setStepsForTest(&steps);
    uint64_t expected = 0;
    int64_t published = 0;
    auto publishThree = [&] {
        for (int k = 0; k < 3; ++k) expected = DigestWork::mix(expected, published++);
        pool.publish(published);
    };
    publishThree();
    pool.drain();
    steps.letItTakeTheBand();
    steps.atReadCut.acquire();
    // Band 0 of three covers fewer rows than band 0 of two.
    pool.setBands(3, published);
    publishThree();
    steps.letItReadOn();
    pool.drain();
    expectEveryRow(work, expected, 2);
}

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Within a frame idle workers and the waiting thread spin, as more work follows within
// microseconds; once the frame has ended, or when it is never ended, they soon sleep: the pool
// then costs the processor nothing.
TEST(BandPool, ThreadsSleepOnceTheFrameEndsOrItsSpinRunsOut) {
    for (bool ended : {true, false}) {
        DigestWork work;
        CbandPool pool(work, 6);
        pool.setBands(12, 0);
        int64_t published = 0;
        for (int frame = 0; frame < 50; ++frame) {
            pool.wakeActiveThreads();
            pool.publish(published += 3);
            pool.drain();
            if (ended) pool.endFrame();
        }
        // Spins are over within a few milliseconds; the 300 ms after cost next to nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double before = processSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_LT(processSeconds() - before, 0.03) << (ended ? "ended" : "left open");
    }
}

}  // namespace
