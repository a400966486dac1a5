#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "engine/BandPoolSteps.h"
#include "foundation/ThreadsInTime.h"
#include "foundation/WakeSignal.h"

// What the band pool runs: the commands [from, to) of a list, restricted to one band of `bands`.
class CbandWork {
public:
    virtual void runBand(int band, int bands, int64_t from, int64_t to) = 0;

protected:
    ~CbandWork() = default;
};

// Worker threads, started once, that run a growing list of commands over horizontal bands of the
// target. Each band takes the commands in their order and only one thread works on a band at a
// time, so a band's pixels come out as one thread would draw them; different bands touch
// different rows and run at the same time. The thread that records the commands publishes them
// as it goes, so the workers draw while it records, and helps when it waits.
//
// A frame uses only as many threads as came in time to the frames before (see threadsForFrame);
// the others sleep. An idle thread spins while a frame is being drawn (its next work comes within
// microseconds), and briefly after, then sleeps on a futex until it is woken.
class CbandPool {
public:
    static constexpr int kMaxBands = 256;

    // threads counts the recording thread: 1 starts no worker and runs everything at drain.
    CbandPool(CbandWork& work, int threads);
    ~CbandPool();
    CbandPool(const CbandPool&) = delete;
    CbandPool& operator=(const CbandPool&) = delete;

    int threadCount() const { return threads_; }
    // The threads that work on the bands, the recording thread included: 1..threadCount().
    int activeThreads() const { return active_.load(std::memory_order_relaxed); }
    // Sets the number of bands, all of which have run the commands before `recorded`; every
    // command published so far must have been drained.
    void setBands(int bands, int64_t recorded);
    // Only the first n threads are woken for the commands published from now on.
    void setActiveThreads(int n);
    int bandCount() const { return bandCount_.load(std::memory_order_relaxed); }
    // The threads a frame of that many pixels should use: no more than the pixels keep busy, nor
    // than one beyond the threads that began the last frames in time; a worker that began a frame
    // only after it ended, or not at all, had no core to run on.
    int threadsForFrame(int64_t pixels);

    // Wakes the workers of the frame's threads, so that they already look for work when its first
    // commands are published instead of waking only then. The calling thread wakes two of them,
    // and every worker woken wakes two more: a wake is a system call of some microseconds, which
    // would otherwise all be the calling thread's.
    void wakeActiveThreads();
    // The frame that wakeActiveThreads began is drawn: its idle workers may sleep.
    void endFrame();
    // Commands [0, count) may be run; `bandsWithWork` of the bands (at most) have new ones among
    // them, so no more sleeping workers than that are woken for them.
    void publish(int64_t count, int bandsWithWork = kMaxBands);
    int64_t published() const { return published_.load(std::memory_order_relaxed); }
    // Helps until every band has run every published command.
    void drain();
    // Helps until every band has run the commands before `upto`.
    void waitUntilDone(int64_t upto);
    // Commands that every band has run.
    int64_t doneByAll() const;

    // Tests only, before the first command: `steps` hears of the steps it names, on the thread
    // that takes them, and may hold that thread there.
    void setStepsForTest(CbandPoolSteps* steps) { steps_ = steps; }

private:
    struct alignas(64) Band {
        std::atomic<int64_t> done{0};
        std::atomic<bool> busy{false};
    };
    struct Worker {
        CwakeSignal wake;
        // Set while the worker has found nothing to run and waits, spinning or asleep.
        std::atomic<bool> looking{false};
        uint32_t wakeRound = 0;  // the last round of wakes it passed on
        // When it began the frames it was woken for.
        CroundArrival arrival;
        std::thread thread;
    };

    // Takes the band as a thread that runs it does, waiting while another thread is on it.
    void hold(Band& band);
    // Runs what the band has waiting, if no other thread is on it; false when it ran nothing.
    bool runOne(int index);
    // Runs what bands have waiting, the thread's own first; false when none had any.
    bool runSome(int thread);
    void workerLoop(int index);
    // Spins while idle() holds, the frame is open, and not longer than kFrameSpin.
    template <class Idle>
    void spinInFrame(Idle&& idle) const;
    // Wakes the frame's threads that the thread passes a round of wakes on to.
    void wakeFrom(int thread);

    CbandWork& work_;
    // Set before the first worker starts: the workers read it while the others are started.
    const int threads_;
    std::unique_ptr<Band[]> bands_;
    std::atomic<int> bandCount_{1};
    std::atomic<int> active_{1};
    std::atomic<int64_t> published_{0};
    std::atomic<bool> stop_{false};
    // Raised by every wakeActiveThreads.
    std::atomic<uint32_t> wakeRound_{0};
    // Set from wakeActiveThreads to endFrame.
    std::atomic<bool> frameOpen_{false};
    std::vector<std::unique_ptr<Worker>> workers_;
    // Raised when a thread lets go of a band, for the recording thread waiting on the others.
    CwakeSignal bandDone_;
    // The threads frames use, by the frames' rounds of wakes.
    CthreadsInTime frameThreads_;
    CbandPoolSteps* steps_ = nullptr;
};
