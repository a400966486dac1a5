#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/WakeSignal.h"

namespace {

enum class Waking { raise, wakeIfSleeping };

void wakeBy(CwakeSignal& signal, Waking how) {
    if (how == Waking::raise)
        signal.raise();
    else
        signal.wakeIfSleeping();
}

// Sleeps past the signal's spin now and then, so that the waiter is often asleep when woken.
void pauseSometimes(int step) {
    if (step % 8 == 0) std::this_thread::sleep_for(std::chrono::microseconds(120));
}

// Two threads hand a turn back and forth, each waiting on its own signal until the turn is its
// own: a wake lost between a sleeper's last look and its sleep stops both for good.
TEST(WakeSignal, ATurnHandedBackAndForthIsNeverLost) {
    for (Waking how : {Waking::raise, Waking::wakeIfSleeping}) {
        CwakeSignal signal[2];
        std::atomic<int> turn{0};
        constexpr int kTurns = 2000;
        auto player = [&](int me) {
            for (int k = me; k < kTurns; k += 2) {
                while (turn.load(std::memory_order_acquire) != k)
                    signal[me].wait(signal[me].count(),
                                    [&] { return turn.load(std::memory_order_acquire) != k; });
                pauseSometimes(k);
                turn.store(k + 1, std::memory_order_release);
                wakeBy(signal[1 - me], how);
            }
        };
        std::thread other(player, 1);
        player(0);
        other.join();
        EXPECT_EQ(turn.load(), kTurns);
    }
}

// Several wakers at once on one sleeper: only the first to find it asleep wakes it, and the
// others' changes are still seen.
TEST(WakeSignal, ManyWakersAtOnceWakeTheSleeperForEveryChange) {
    for (Waking how : {Waking::raise, Waking::wakeIfSleeping}) {
        CwakeSignal signal;
        std::atomic<int> changes{0};
        constexpr int kWakers = 4, kChanges = 300;
        std::vector<std::thread> wakers;
        for (int w = 0; w < kWakers; ++w) {
            wakers.emplace_back([&] {
                for (int k = 0; k < kChanges; ++k) {
                    pauseSometimes(k);
                    changes.fetch_add(1, std::memory_order_release);
                    wakeBy(signal, how);
                }
            });
        }
        for (int seen = 0; seen < kWakers * kChanges;) {
            signal.wait(signal.count(),
                        [&] { return changes.load(std::memory_order_acquire) == seen; });
            seen = changes.load(std::memory_order_acquire);
        }
        for (std::thread& waker : wakers) waker.join();
        EXPECT_EQ(changes.load(), kWakers * kChanges);
    }
}

// Rounds in which several threads each make a change and raise, while one thread waits until
// all of a round's changes are made, as the recording thread waits for the bands: it often sees
// the last change before that change's raise is counted, and goes on to sleep on the next round
// while the raise is still under way. A raise counted before the waiter looked, whose waker only
// then finds the waiter asleep, must not swallow the wakes of the raises after it. More threads
// than cores, so that wakers and waiter lose their core at any point.
TEST(WakeSignal, ARaiseCountedBeforeTheWaiterLookedLosesNoLaterWake) {
    cpu_set_t all, few;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    CPU_ZERO(&few);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &few);
            ++taken;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof few, &few), 0);
    {
        CwakeSignal signal;
        constexpr int kWakers = 6, kRounds = 10000;
        std::atomic<int> round{0}, made{0};
        std::vector<std::thread> wakers;
        for (int w = 0; w < kWakers; ++w) {
            wakers.emplace_back([&] {
                for (int r = 0; r < kRounds; ++r) {
                    while (round.load(std::memory_order_acquire) != r) std::this_thread::yield();
                    made.fetch_add(1, std::memory_order_acq_rel);
                    signal.raise();
                }
            });
        }
        for (int r = 0; r < kRounds; ++r) {
            const int all = kWakers * (r + 1);
            round.store(r, std::memory_order_release);
            auto waiting = [&] { return made.load(std::memory_order_acquire) < all; };
            while (waiting()) {
                const uint32_t seen = signal.count();
                if (!waiting()) break;
                signal.wait(seen, waiting);
            }
        }
        for (std::thread& waker : wakers) waker.join();
        EXPECT_EQ(made.load(), kWakers * kRounds);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
