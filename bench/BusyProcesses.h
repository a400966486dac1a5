#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

// Other programs keeping cores busy while a bench runs: `count` child processes that spin until
// the object goes, so that all-cores figures show what the work gains on a loaded machine. Each
// child leaves the bench's session, as another program started elsewhere would: with the
// scheduler's per-session groups, children left in the bench's own group would take their time
// from the bench alone instead of from the machine. A child also goes when the bench ends in
// any other way (a time limit, a crash), so that no spinning process outlives it. Given a
// lifetime, the children stop after it, as a short burst of other work would.
class BusyProcesses {
public:
    explicit BusyProcesses(int count, std::chrono::milliseconds lifetime = {}) {
        const pid_t bench = getpid();
        const auto end = std::chrono::steady_clock::now() + lifetime;
        for (int k = 0; k < count; ++k) {
            const pid_t child = fork();
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != bench) _exit(0);  // the bench went before the line above
                setsid();
                volatile unsigned long spin = 0;
                for (;;) {
                    for (int n = 0; n < 1 << 20; ++n) spin = spin + 1;
                    if (lifetime.count() > 0 && std::chrono::steady_clock::now() >= end) _exit(0);
                }
            }
            if (child < 0) std::abort();
            children_.push_back(child);
        }
    }
    ~BusyProcesses() {
        for (pid_t child : children_) kill(child, SIGKILL);
        for (pid_t child : children_) waitpid(child, nullptr, 0);
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<pid_t> children_;
};
