#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/FrameThreadChoice.h"

namespace {

using std::chrono::microseconds;
// The time a frame takes, from the threads drawing it and its number.
using FrameTime = std::function<microseconds(int threads, int frame)>;

// Frames drawn one after another, each taking what `time` says; from `countFrom` on, how many
// were drawn alone and how long they took in all.
struct Frames {
    int alone = 0;
    int shared = 0;
    double meanUs = 0;
};
// The threads the pool allows, from the threads that drew the last frame (0 before the first).
using PoolThreads = std::function<int(int lastThreads)>;
Frames draw(CframeThreadChoice& choice, const PoolThreads& pool, int64_t pixels, int frames,
            const FrameTime& time, int countFrom = 0) {
    Frames counted;
    int64_t totalUs = 0;
    int threads = 0;
    for (int frame = 0; frame < frames; ++frame) {
        const int most = pool(threads);
        threads = choice.next(most, pixels);
        EXPECT_TRUE(threads == 1 || threads == most) << threads << " of " << most;
        const microseconds took = time(threads, frame);
        if (frame >= countFrom) {
            ++(threads == 1 ? counted.alone : counted.shared);
            totalUs += took.count();
        }
        choice.took(took);
    }
    counted.meanUs = double(totalUs) / (frames - countFrom);
    return counted;
}
Frames draw(CframeThreadChoice& choice, int most, int64_t pixels, int frames, const FrameTime& time,
            int countFrom = 0) {
    return draw(
        choice, [most](int) { return most; }, pixels, frames, time, countFrom);
}

constexpr int64_t kPixels = 640 * 480;

// Threads that now and then lose their core hold the whole frame: one frame in ten that takes 40
// times as long makes them slower on average than one thread, however fast the other nine. The
// long frames come at no regular interval, as the looks at the threads do.
microseconds threadsOftenHeld(int threads, int frame) {
    if (threads == 1) return microseconds(100);
    const uint32_t scattered = uint32_t(frame) * 2654435761u;
    return microseconds((scattered >> 16) % 10 == 0 ? 2000 : 50);
}

// The threads are faster, but their second timed frame is held for milliseconds (the first 4
// frames of a size are not timed, nor the first after a change of way: frame 8 is the second
// drawn by the threads after each way was timed once).
microseconds threadsHeldOnceEarly(int threads, int frame) {
    if (threads == 1) return microseconds(100);
    return microseconds(frame == 8 ? 3000 : 50);
}

// Frames back to back find the threads awake, but the first after one drawn alone wakes them.
FrameTime threadsWakingAfterAlone() {
    return [last = 0](int threads, int) mutable {
        const int before = std::exchange(last, threads);
        if (threads == 1) return microseconds(100);
        return microseconds(before == 1 ? 1000 : 50);
    };
}

// One thread is the faster, but now and then the recording thread loses its core for 10 ms while
// it draws alone (as it would on the threads: the frames drawn on them need it too).
microseconds aloneNowAndThenHeld(int threads, int frame) {
    if (threads > 1) return microseconds(150);
    return microseconds(frame % 500 == 250 ? 10000 : 100);
}

TEST(FrameThreadChoice, FramesTakeAboutWhatTheFasterWayTakes) {
    struct Case {
        const char* what;
        FrameTime time;
        double fasterUs;
    };
    auto steady = [](int aloneUs, int sharedUs) {
        return [=](int threads, int) { return microseconds(threads == 1 ? aloneUs : sharedUs); };
    };
    const Case cases[] = {
        {"threads twice as fast", steady(100, 50), 50},
        {"threads a little faster", steady(100, 90), 90},
        {"threads far faster", steady(2600, 1000), 1000},
        {"alone a little faster", steady(60, 80), 60},
        {"alone far faster", steady(60, 600), 60},
        {"alone barely faster", steady(500, 520), 500},
        {"threads often held", threadsOftenHeld, 100},
        {"threads waking after frames alone", threadsWakingAfterAlone(), 50},
        {"threads held once among their first frames", threadsHeldOnceEarly, 50},
        {"alone now and then held", aloneNowAndThenHeld, 100 + 10000.0 / 500},
    };
    for (const Case& c : cases) {
        CframeThreadChoice choice;
        const Frames frames = draw(choice, 4, kPixels, 4000, c.time, 200);
        EXPECT_LT(frames.meanUs, 1.05 * c.fasterUs) << c.what;
    }
}

// The machine's load changes while the frames keep their size: the other way becomes the faster
// and is found by a look within the longest wait between two.
TEST(FrameThreadChoice, FollowsAChangeOfTheFasterWay) {
    for (bool aloneFirst : {false, true}) {
        CframeThreadChoice choice;
        auto time = [&](int threads, int frame) {
            const bool aloneFaster = (frame < 2000) == aloneFirst;
            return microseconds((threads == 1) == aloneFaster ? 50 : 150);
        };
        const int settled = 2000 + CframeThreadChoice::kLastLookAfter + 100;
        const Frames frames = draw(choice, 4, kPixels, settled + 1000, time, settled);
        EXPECT_LT(frames.meanUs, 1.05 * 50) << (aloneFirst ? "alone first" : "threads first");
    }
}

// A new size starts from the threads: what was measured no longer holds. The first frames of a
// size, which touch its memory first, do not count against either way.
TEST(FrameThreadChoice, NewSizeStartsFromTheThreads) {
    CframeThreadChoice choice;
    auto aloneFaster = [](int threads, int) { return microseconds(threads == 1 ? 10 : 100); };
    draw(choice, 6, kPixels, 200, aloneFaster);
    EXPECT_EQ(choice.next(6, kPixels), 1);
    choice.took(microseconds(10));
    EXPECT_EQ(choice.next(6, 2 * kPixels), 6);
    choice.took(microseconds(100000));
    const Frames frames = draw(
        choice, 6, 2 * kPixels, 1000,
        [](int threads, int frame) {
            if (frame < 10) return microseconds(threads == 1 ? 5000 : 20000 / (frame + 1));
            return microseconds(threads == 1 ? 100 : 20);
        },
        100);
    EXPECT_LT(frames.meanUs, 1.05 * 20);
}

// A look at one thread costs, beyond its own frames, the first frame back on the threads, which
// wakes them (here 30 times what a frame takes): the looks still add less than 2 % to the frames.
TEST(FrameThreadChoice, ALookPaysForTheWakeAfterIt) {
    CframeThreadChoice choice;
    auto threadsWakingSlowly = [last = 0](int threads, int) mutable {
        const int before = std::exchange(last, threads);
        if (threads == 1) return microseconds(100);
        return microseconds(before == 1 ? 3000 : 95);
    };
    const Frames frames = draw(choice, 4, kPixels, 8000, threadsWakingSlowly, 200);
    EXPECT_LT(frames.meanUs, 1.02 * 95);
}

// The pool's count of threads in time moves after the frames its threads draw, as it may after
// any round on a busy machine: the frames stay with the faster way, one thread.
TEST(FrameThreadChoice, AMovingCountOfThreadsIsNoNewWay) {
    CframeThreadChoice choice;
    auto moving = [most = 6](int lastThreads) mutable {
        if (lastThreads > 1) most = most == 6 ? 5 : 6;
        return most;
    };
    auto aloneFaster = [](int threads, int) { return microseconds(threads == 1 ? 100 : 1000); };
    const Frames frames = draw(choice, moving, kPixels, 4000, aloneFaster, 200);
    EXPECT_LT(frames.meanUs, 1.05 * 100);
}

TEST(FrameThreadChoice, OneThreadAllowedIsOneThreadDrawn) {
    CframeThreadChoice choice;
    const Frames frames =
        draw(choice, 1, kPixels, 100, [](int, int frame) { return microseconds(frame); });
    EXPECT_EQ(frames.shared, 0);
}

}  // namespace
