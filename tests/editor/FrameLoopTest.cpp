#include <gtest/gtest.h>

#include <cmath>

#include "editor/FrameLoop.h"
#include "editor/InputHook.h"
#include "editor/InputState.h"
#include "platform/Clock.h"
#include "platform/KeyCodes.h"
#include "platform/KeyState.h"
#include "tests/editor/RecordingMode.h"

TEST(FrameLoop, ElapsedTimeIsClampedTo250Milliseconds) {
    struct Case {
        uint32_t now, last;
        float elapsed;
    } cases[] = {
        {1000, 0, 250},  // the first frame counts from 0
        {1010, 1000, 10},     {1250, 1000, 250}, {1251, 1000, 250},  // after a pause
        {5, 0xFFFFFFF0u, 21},                                        // the clock wraps
    };
    for (const Case& c : cases)
        EXPECT_EQ(frameElapsed(c.now, c.last), c.elapsed) << c.now << " " << c.last;
}

TEST(FrameLoop, FramesRunOnlyWhileTheApplicationIsActive) {
    uint32_t now = 5000;
    platform::setClock([&] { return now; });
    CrecordingMode mode;
    g_curMode = &mode;
    g_frameTime = 0;

    g_appActive = 0;
    EXPECT_FALSE(onIdle());
    EXPECT_TRUE(mode.calls.empty());

    g_appActive = 1;
    EXPECT_TRUE(onIdle());
    now += 16;
    EXPECT_TRUE(onIdle());
    now += 2000;
    EXPECT_TRUE(onIdle());
    EXPECT_EQ(mode.calls, (std::vector<std::string>{"update(250)", "update(16)", "update(250)"}));

    g_appActive = 0;
    g_curMode = nullptr;
    platform::setClock(nullptr);
}

TEST(FrameLoop, TheNextFrameIsDueOnePeriodAfterTheLast) {
    EXPECT_DOUBLE_EQ(CframeClock::periodUs(50), 20000);
    for (double unknown : {0.0, -1.0, 0.5, 5000.0, std::nan("")})
        EXPECT_DOUBLE_EQ(CframeClock::periodUs(unknown), 1e6 / 60) << unknown;

    // Each step: a frame begins at `begun` on a screen of `hz`, and at `now` the clock says how
    // long to wait for the next one.
    struct Step {
        int64_t begun;
        double hz;
        int64_t now;
        int waitMs;
        const char* why;
    } steps[] = {
        {1'000'000, 50, 1'003'000, 17, "the first frame: due 20 ms after it began"},
        {1'020'000, 50, 1'020'500, 20, "on time: the rate holds whatever a frame takes"},
        {1'045'000, 50, 1'046'000, 14, "5 ms late: the next is still due on the beat (1060)"},
        {1'059'000, 50, 1'059'000, 21, "1 ms early: due one period after the last beat (1080)"},
        {1'130'000, 50, 1'131'000, 19, "a whole period late: the count starts again (1150)"},
        {1'150'000, 0, 1'150'000, 17, "an unknown rate counts as 60 Hz (1166.67)"},
        {1'166'667, 0, 1'200'000, 0, "a long frame: the next is due at once"},
    };
    CframeClock clock;
    for (const Step& step : steps) {
        clock.frameBegun(step.begun, step.hz);
        EXPECT_EQ(clock.waitMs(step.now), step.waitMs) << step.why;
    }
}

TEST(FrameLoop, AtRestOnlyWhenNothingCameInForASecondAndNothingMoves) {
    // Each step: input may arrive at `inputAt` (-1: none), then the watch is asked at `now`.
    struct Step {
        int64_t inputAt, now;
        bool moving, atRest;
        const char* why;
    } steps[] = {
        {-1, 5'000'000, false, true, "no input yet, nothing moves"},
        {-1, 5'000'000, true, false, "a view that moves by itself"},
        {6'000'000, 6'000'000, false, false, "input has just come in"},
        {-1, 6'999'999, false, false, "a key held until its repeats begin"},
        {-1, 7'000'000, false, true, "a second later"},
        {-1, 7'000'000, true, false, "a drag held still"},
        {7'500'000, 7'600'000, false, false, "input again: out of rest at once"},
    };
    CrestWatch watch;
    for (const Step& step : steps) {
        if (step.inputAt >= 0) watch.inputArrived(step.inputAt);
        EXPECT_EQ(watch.atRest(step.now, step.moving), step.atRest) << step.why;
    }
}

namespace {

// Frames that the loop runs between two moments of simulated time on a 50 Hz screen, each
// beginning when the wait it chose after the one before ends. No input comes in meanwhile.
int framesBetween(int64_t fromUs, int64_t toUs, const CrestWatch& watch) {
    CframeClock clock;
    int frames = 0;
    for (int64_t now = fromUs; now < toUs; ++frames) {
        clock.frameBegun(now, 50);
        now += int64_t(nextFrameWaitMs(clock, watch, now, viewsMoving())) * 1000;
    }
    return frames;
}

}  // namespace

// With the window system's auto-repeat off a held key sends its press and nothing more: the
// table alone says it is held, and the frames must keep the screen's rate long after the press.
TEST(FrameLoop, AKeyHeldWithoutRepeatsKeepsTheScreensRate) {
    const struct {
        const char* name;
        int heldKey;  // 0: none
        int frames;   // in the two seconds from one second after the press
    } cases[] = {
        {"R held: an animation plays", platform::keyForLetter('r'), 100},
        {"an arrow held: the Preview walks", platform::kKeyUp, 100},
        {"released: a blink phase at rest", 0, 8},
    };
    g_mouseButtons = 0;  // no drag
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::clearKeyState();
        CrestWatch watch;
        watch.inputArrived(0);  // the press
        if (c.heldKey) platform::setKeyHeld(c.heldKey, true);
        EXPECT_EQ(framesBetween(1'000'000, 3'000'000, watch), c.frames);
    }
    platform::clearKeyState();
}
