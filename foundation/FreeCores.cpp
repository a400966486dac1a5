#include "foundation/FreeCores.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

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
    // The fourth field of the load average: threads runnable now / threads in all. Read with a
    // plain descriptor into the stack, because frames ask this and a frame allocates nothing.
    const int file = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (file < 0) return cores;
    char text[128];
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0) return cores;
    text[length] = '\0';
    double a, b, c;
    int running = 0, total = 0;
    if (std::sscanf(text, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &total) != 5) return cores;
    const int elsewhere = std::max(running - std::max(ownRunning, 1), 0);
    return std::clamp(cores - elsewhere, 1, cores);
}
