#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// A word that one thread sleeps on until another raises it: a short spin first (work often
// follows work within microseconds), then a futex wait, so that an idle thread costs nothing and
// never polls the scheduler.
class CwakeSignal {
public:
    // How long a waiter spins before it sleeps. Measured: a radiosity pass's shooter search takes
    // 10-30 us and the recording thread publishes every few microseconds within a frame; past
    // this, spinning only burns a core that another process could use.
    static constexpr std::chrono::microseconds kSpin{50};

    // The raises so far: a waiter keeps the count it has seen and waits for another.
    uint32_t count() const { return count_.load(std::memory_order_acquire); }

    // Returns once the count differs from seen or idle() turns false; idle is read with
    // sequential consistency after the waiter announces that it sleeps, so that a raise made
    // after the waker changed what idle() reads is never lost.
    template <class Idle>
    void wait(uint32_t seen, Idle&& idle) {
        if (!spin(seen, idle)) return;
        // A waker clears the flag as it wakes, so that wakers coming before this thread runs
        // again make no system call of their own; the flag is raised anew before every sleep.
        for (;;) {
            sleeping_.store(true, std::memory_order_seq_cst);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            if (count_.load(std::memory_order_seq_cst) != seen || !idle()) break;
            sleep(seen);
        }
        sleeping_.store(false, std::memory_order_relaxed);
    }
    void wait(uint32_t seen) {
        wait(seen, [] { return true; });
    }

    // Whether the waiter sleeps (rather than spins or works) and no waker has woken it yet.
    bool sleeping() const { return sleeping_.load(std::memory_order_relaxed); }
    // Counts a raise and wakes the waiter if it sleeps.
    void raise();
    // Wakes the waiter only if it sleeps: for a waiter whose idle() already sees the change,
    // made before this call.
    void wakeIfSleeping();

    // One short wait of a spinning thread, which leaves the core's resources to others.
    static void pause();

private:
    template <class Idle>
    bool spin(uint32_t seen, Idle& idle) {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (;;) {
            for (int k = 0; k < 32; ++k) {
                if (count_.load(std::memory_order_acquire) != seen || !idle()) return false;
                pause();
            }
            if (std::chrono::steady_clock::now() >= until) return true;
        }
    }
    void sleep(uint32_t seen);
    void wake();

    alignas(64) std::atomic<uint32_t> count_{0};
    std::atomic<bool> sleeping_{false};
};
