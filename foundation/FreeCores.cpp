#include "foundation/FreeCores.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <thread>

int usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

int freeCores(int ownRunning) {
    const int cores = usableCores();
    // The fourth field of the load average: threads runnable now / threads in all.
    std::FILE* file = std::fopen("/proc/loadavg", "r");
    if (!file) return cores;
    double a, b, c;
    int running = 0, total = 0;
    const bool read = std::fscanf(file, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) == 5;
    std::fclose(file);
    if (!read) return cores;
    const int elsewhere = std::max(running - std::max(ownRunning, 1), 0);
    return std::clamp(cores - elsewhere, 1, cores);
}
