#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "foundation/WakeSignalSteps.h"

// A word that one thread sleeps on until another raises it: a short spin first (work often
// follows work within microseconds), then a futex wait, so that an idle thread costs nothing and
// never polls the scheduler.
//
// The word holds the raises so far and, in its lowest bit, whether the waiter sleeps: the waker
// that counts a raise clears the bit in the same step and only then makes the system call, so
// wakers coming before the waiter runs again make none; and a waker whose raise the waiter had
// already counted before it went to sleep can no longer clear the flag of that sleep.
class CwakeSignal {
public:
    // How long a waiter spins before it sleeps. Measured: a radiosity pass's shooter search takes
    // 10-30 us and the recording thread publishes every few microseconds within a frame; past
    // this, spinning only burns a core that another process could use.
    static constexpr std::chrono::microseconds kSpin{50};

    // The raises so far: a waiter keeps the count it has seen and waits for another.
    uint32_t count() const { return word_.load(std::memory_order_acquire) >> 1; }

    // Returns once the count differs from seen or idle() turns false; idle is read with
    // sequential consistency after the waiter announces that it sleeps, so that a raise made
    // after the waker changed what idle() reads is never lost.
    template <class Idle>
    void wait(uint32_t seen, Idle&& idle) {
        if (!spin(seen, idle)) return;
        for (;;) {
            uint32_t word = word_.load(std::memory_order_seq_cst);
            if ((word >> 1) != (seen & kCountMask)) break;
            if (!(word & kAsleep) &&
                !word_.compare_exchange_strong(word, word | kAsleep, std::memory_order_seq_cst))
                continue;
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!idle()) break;
            sleep(word | kAsleep);
        }
        // Awake again: a flag that no waker cleared (the waiter left on its own look) goes.
        if (word_.load(std::memory_order_relaxed) & kAsleep)
            word_.fetch_and(~kAsleep, std::memory_order_relaxed);
    }
    void wait(uint32_t seen) {
        wait(seen, [] { return true; });
    }

    // Whether the waiter sleeps (rather than spins or works) and no waker has woken it yet.
    bool sleeping() const { return word_.load(std::memory_order_relaxed) & kAsleep; }
    // Counts a raise and wakes the waiter if it sleeps.
    void raise();
    // Wakes the waiter only if it sleeps: for a waiter whose idle() already sees the change,
    // made before this call.
    void wakeIfSleeping();

    // One short wait of a spinning thread, which leaves the core's resources to others.
    static void pause();

    // Tests only, before any thread uses the signal: the futex calls go to `steps`, which also
    // hears of each raise counted, and the waiter no longer spins, so that the test alone orders
    // the steps. Null: the system's calls.
    void setStepsForTest(CwakeSignalSteps* steps) { steps_ = steps; }

private:
    static constexpr uint32_t kAsleep = 1;
    static constexpr uint32_t kCountMask = ~0u >> 1;

    template <class Idle>
    bool spin(uint32_t seen, Idle& idle) {
        if (steps_) return true;
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (;;) {
            for (int k = 0; k < 32; ++k) {
                if (count() != (seen & kCountMask) || !idle()) return false;
                pause();
            }
            if (std::chrono::steady_clock::now() >= until) return true;
        }
    }
    // Sleeps while the word still holds `word`.
    void sleep(uint32_t word);
    void wake();

    alignas(64) std::atomic<uint32_t> word_{0};
    CwakeSignalSteps* steps_ = nullptr;
};
