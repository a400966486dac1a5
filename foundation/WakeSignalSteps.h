#pragma once

#include <atomic>
#include <cstdint>

// For tests that force an order of steps between a waiter and its wakers which timing alone makes
// rare: it stands in for the futex calls of a wake signal, and hears of the one step between
// them that a lost wake has hidden in.
class CwakeSignalSteps {
public:
    // A raise has been counted and has yet to look whether the waiter sleeps.
    virtual void counted() {}
    // In place of the futex wait: returns at once unless `word` still holds `value`.
    virtual void sleep(std::atomic<uint32_t>& word, uint32_t value) = 0;
    // In place of the futex wake of every thread sleeping on `word`.
    virtual void wake(std::atomic<uint32_t>& word) = 0;

protected:
    ~CwakeSignalSteps() = default;
};
