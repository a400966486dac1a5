#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <semaphore>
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

// Stands in for the futex: a sleeper stays asleep until a wake comes or the test lets it go, so
// that a lost wake shows as a sleeper nobody woke rather than as a thread that never returns.
class HeldFutex : public CwakeSignalSteps {
public:
    // Each runs once: on the raising thread between its count and its look at the flag, and on
    // the waiter as it is about to sleep, before the word is compared.
    std::function<void()> onCounted, beforeSleep;

    void counted() override { once(onCounted); }
    void sleep(std::atomic<uint32_t>& word, uint32_t value) override {
        once(beforeSleep);
        std::unique_lock lock(mutex_);
        if (word.load() != value) return;
        asleep_ = true;
        woken_ = false;
        changed_.notify_all();
        changed_.wait(lock, [&] { return woken_ || letGo_; });
        asleep_ = letGo_ = false;
    }
    void wake(std::atomic<uint32_t>&) override {
        std::lock_guard lock(mutex_);
        woken_ = asleep_;
        changed_.notify_all();
    }
    // The waiter has returned from its wait.
    void waiterGone() {
        std::lock_guard lock(mutex_);
        gone_ = true;
        changed_.notify_all();
    }
    void untilAsleepOrGone() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return asleep_ || gone_; });
    }
    // Whether the waiter sleeps with no wake on its way; if so it is let go, as a futex may
    // return for no reason, so that the test ends.
    bool sleepsUnwoken() {
        std::lock_guard lock(mutex_);
        const bool unwoken = asleep_ && !woken_;
        if (unwoken) {
            letGo_ = true;
            changed_.notify_all();
        }
        return unwoken;
    }

private:
    void once(std::function<void()>& step) {
        std::function<void()> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(step);
        }
        if (taken) taken();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool asleep_ = false, woken_ = false, letGo_ = false, gone_ = false;
};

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

// A waker that has counted its raise and then loses its core while the waiter, having seen that
// count, goes to sleep: when the waker goes on, it must not take the sleep's flag with it, or
// the next raise finds no sleeper to wake and the waiter sleeps for good.
TEST(WakeSignal, ARaiseCountedBeforeTheWaiterLookedLosesNoLaterWake) {
    CwakeSignal signal;
    HeldFutex futex;
    signal.setStepsForTest(&futex);
    std::atomic<int> made{0};
    std::binary_semaphore counted{0}, raiseGoesOn{0}, aboutToSleep{0}, sleepGoesOn{0};
    futex.onCounted = [&] {
        counted.release();
        raiseGoesOn.acquire();
    };
    futex.beforeSleep = [&] {
        aboutToSleep.release();
        sleepGoesOn.acquire();
    };
    std::thread first([&] {
        made = 1;
        signal.raise();
    });
    counted.acquire();
    std::thread waiter([&] {
        signal.wait(signal.count(), [&] { return made < 2; });
        futex.waiterGone();
    });
    aboutToSleep.acquire();
    raiseGoesOn.release();
    first.join();
    sleepGoesOn.release();
    futex.untilAsleepOrGone();
    made = 2;
    signal.raise();
    EXPECT_FALSE(futex.sleepsUnwoken()) << "the second raise woke nobody";
    waiter.join();
}

// A change, and its wake, that come just after the waiter's last look at what it waits for and
// before it sleeps: the waiter must find the change or be woken. The waker acts inside that
// look, on the waiter's thread, which puts its steps exactly there.
TEST(WakeSignal, AChangeJustAfterTheWaitersLastLookWakesIt) {
    for (Waking how : {Waking::raise, Waking::wakeIfSleeping}) {
        CwakeSignal signal;
        HeldFutex futex;
        signal.setStepsForTest(&futex);
        bool changed = false, looked = false;
        auto idle = [&] {
            const bool idle = !changed;
            if (!looked) {
                looked = changed = true;
                wakeBy(signal, how);
            }
            return idle;
        };
        std::thread waiter([&] {
            signal.wait(signal.count(), idle);
            futex.waiterGone();
        });
        futex.untilAsleepOrGone();
        EXPECT_FALSE(futex.sleepsUnwoken()) << (how == Waking::raise ? "raise" : "wakeIfSleeping");
        waiter.join();
    }
}

}  // namespace
