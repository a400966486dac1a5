#include <gtest/gtest.h>

#include "foundation/ThreadsInTime.h"

namespace {

// Rounds on the threads the estimate gives, `busy` of the machine's `cores` taken by other
// programs: the threads beyond the free cores come late. The threads the last round used.
int roundsBeside(CthreadsInTime& threads, int cores, int busy, int rounds) {
    int used = threads.threads();
    for (int r = 0; r < rounds; ++r) {
        used = threads.threads();
        threads.add(used, std::max(used - (cores - busy), 0));
    }
    return used;
}

}  // namespace

// Rounds whose threads beyond the free cores come late settle on one thread more than the free
// cores; once the other programs stop, the count climbs back to every thread.
TEST(ThreadsInTime, SettlesOnTheFreeCoresAndOneAndClimbsBack) {
    struct Case {
        int most, busy, settled;
    };
    for (const Case& c : {Case{8, 0, 8}, Case{8, 4, 5}, Case{8, 7, 2}, Case{8, 8, 2}, Case{4, 2, 3},
                          Case{1, 1, 1}}) {
        CthreadsInTime threads(c.most);
        EXPECT_EQ(threads.threads(), c.most) << c.most << " threads, " << c.busy << " busy";
        EXPECT_EQ(roundsBeside(threads, c.most, c.busy, 200), c.settled)
            << c.most << " threads, " << c.busy << " busy";
        EXPECT_EQ(roundsBeside(threads, c.most, 0, 200), c.most)
            << c.most << " threads, " << c.busy << " busy, then quiet";
    }
}

// One round in which most threads came late (a thread preempted once, a page fault) changes
// nothing; a few in a row do.
TEST(ThreadsInTime, OneLateRoundKeepsTheThreads) {
    CthreadsInTime threads(8);
    threads.add(8, 6);
    EXPECT_EQ(threads.threads(), 8);
    for (int r = 0; r < 6; ++r) threads.add(threads.threads(), 6);
    EXPECT_LT(threads.threads(), 8);
    EXPECT_GE(threads.threads(), 2);
}

// A worker is late for a round when it began after the deadline, or has not begun by a look
// past it; its later arrivals in the same round do not count.
TEST(RoundArrival, LateAfterTheDeadlineOrNotThere) {
    CroundArrival arrival;
    EXPECT_FALSE(arrival.late(1, 1000, 900));  // not there yet, before the deadline
    EXPECT_TRUE(arrival.late(1, 1000, 1100));  // not there past it
    arrival.mark(1, 950);
    arrival.mark(1, 5000);  // came back within the same round
    EXPECT_FALSE(arrival.late(1, 1000, 6000));
    arrival.mark(2, 1200);
    EXPECT_TRUE(arrival.late(2, 1100, 1300));
    EXPECT_FALSE(arrival.late(2, 1200, 1300));
    EXPECT_TRUE(arrival.late(3, 1250, 1300));  // round 3 never begun
}
