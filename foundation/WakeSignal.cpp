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

void CwakeSignal::sleep(uint32_t seen) {
    // Returns at once when the word no longer holds seen; a spurious return is looped on.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count_), FUTEX_WAIT_PRIVATE, seen, nullptr,
            nullptr, 0);
}

void CwakeSignal::wake() {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&count_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr,
            nullptr, 0);
}

void CwakeSignal::raise() {
    count_.fetch_add(1, std::memory_order_seq_cst);
    if (sleeping_.load(std::memory_order_seq_cst) && sleeping_.exchange(false)) wake();
}

void CwakeSignal::wakeIfSleeping() {
    // The change the waiter's idle() reads is ordered before the look at its flag.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (!sleeping_.load(std::memory_order_seq_cst) || !sleeping_.exchange(false)) return;
    count_.fetch_add(1, std::memory_order_seq_cst);
    wake();
}
