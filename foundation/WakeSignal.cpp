#include "foundation/WakeSignal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CwakeSignal::pause() {
#if defined(__SSE2__)
    _mm_pause();
#endif
}

void CwakeSignal::sleep(uint32_t word) {
    if (steps_) {
        steps_->sleep(word_, word);
        return;
    }
    // Returns at once when the word no longer holds that value; a spurious return is looped on.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, word, nullptr,
            nullptr, 0);
}

void CwakeSignal::wake() {
    if (steps_) {
        steps_->wake(word_);
        return;
    }
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}

void CwakeSignal::raise() {
    uint32_t word = word_.load(std::memory_order_relaxed);
    while (!word_.compare_exchange_weak(word, (word + 2) & ~kAsleep, std::memory_order_seq_cst))
        ;
    if (steps_) steps_->counted();
    if (word & kAsleep) wake();
}

void CwakeSignal::wakeIfSleeping() {
    // The change the waiter's idle() reads is ordered before the look at its flag.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    uint32_t word = word_.load(std::memory_order_seq_cst);
    while (word & kAsleep) {
        if (word_.compare_exchange_weak(word, (word + 2) & ~kAsleep, std::memory_order_seq_cst)) {
            wake();
            return;
        }
    }
}
