#include <gtest/gtest.h>

#include "editor/FrameLoop.h"
#include "editor/InputHook.h"
#include "platform/Clock.h"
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
