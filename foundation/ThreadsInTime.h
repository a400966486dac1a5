#pragma once

#include <atomic>
#include <cstdint>

// How many of a pool's threads get a core when their work comes, learned from the pool's own
// rounds (a radiosity pass, a frame): a woken thread that begins only after its round is over,
// or not at all, had no core to run on. Work that waits for its slowest thread runs on the
// threads that came in time and one more, which takes a core that frees up: beside busy
// programs the others only take turns with the pool's own threads, and on a quiet machine the
// count climbs back a thread every few rounds. Nothing machine-wide is read, so that it holds in
// a container on a busy host too.
class CthreadsInTime {
public:
    // A round's deadline is its end, but never earlier than this after its start: a woken thread
    // that has a core begins within some tens of microseconds, one that lost it waits for a time
    // slice of the scheduler, milliseconds.
    static constexpr int64_t kLateAfterNanos = 100'000;

    // The steady clock in ns, as rounds and arrivals are timed.
    static int64_t clockNanos();

    // The threads a round may use, the calling thread included; all of them at first.
    explicit CthreadsInTime(int most);

    // The threads the next round should use: 1..most.
    int threads() const { return threads_; }

    // The calling thread's rounds: round `round` begins at `now` on `woken` workers and itself,
    // and ends at `now`. Before the next one begins, settle() counts the workers of the last one
    // that began it late; arrivalOf(k) gives the arrival of worker k, the first being 0.
    void begin(uint32_t round, int woken, int64_t now);
    void end(int64_t now) { ended_ = now; }
    template <class ArrivalOf>
    void settle(int64_t now, ArrivalOf&& arrivalOf);
    // Forgets the last round, which tells nothing of the next.
    void forget() { woken_ = 0; }

    // A round ran on `used` threads, of which `late` began after its deadline.
    void add(int used, int late);

private:
    const int most_;
    double inTime_;  // threads in time, a running mean over the last rounds
    int threads_;
    uint32_t round_ = 0;
    int woken_ = 0;
    int64_t began_ = 0;
    int64_t ended_ = 0;
};

// When a worker began its rounds, as the worker writes it and the round's caller reads it.
class CroundArrival {
public:
    // The worker begins round `round` at `now` (ns); only its first arrival in a round counts.
    void mark(uint32_t round, int64_t now) {
        if (round_.load(std::memory_order_relaxed) == round) return;
        at_.store(now, std::memory_order_relaxed);
        round_.store(round, std::memory_order_release);
    }
    // Whether the worker began `round` after `deadline`, or, at `now`, past it, has not begun it.
    bool late(uint32_t round, int64_t deadline, int64_t now) const {
        if (round_.load(std::memory_order_acquire) != round) return now > deadline;
        return at_.load(std::memory_order_relaxed) > deadline;
    }

private:
    std::atomic<uint32_t> round_{0};
    std::atomic<int64_t> at_{0};
};

template <class ArrivalOf>
void CthreadsInTime::settle(int64_t now, ArrivalOf&& arrivalOf) {
    if (woken_ == 0) return;
    const int64_t deadline = ended_ > began_ + kLateAfterNanos ? ended_ : began_ + kLateAfterNanos;
    int late = 0;
    for (int k = 0; k < woken_; ++k) late += arrivalOf(k).late(round_, deadline, now) ? 1 : 0;
    add(woken_ + 1, late);
    woken_ = 0;
}
