/*
 * Asks the scheduler first; hardware_concurrency() may report 0, so both results are floored at 1.
 */
#include "foundation/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

int usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
}
