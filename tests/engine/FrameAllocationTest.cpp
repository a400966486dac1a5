// Counts allocations made while a frame is drawn: the renderer must make none.
#include <gtest/gtest.h>

#include "tests/engine/RenderFixture.h"
#include "tests/foundation/TgaFixture.h"
#include "tests/support/AllocationCounter.h"

using namespace testing_support;

TEST_F(RenderTest, DrawingAFrameAllocatesNothing) {
    TempFolder folder;
    writeFile("t.tga", solidTga(256, 256, {0x40, 0x80, 0xC0, 0}));
    ASSERT_EQ(renderer.loadTexture(1, "t.tga"), 1);
    // The texture file and its load come before this call, so whatever they allocate stays out of
    // the count.
    startCountingAllocations();
    renderer.setClip(0, 0, 63, 63);
    renderer.beginFrame(1);
    // Flags run from 0 to 31, so each combination of the low five bits is drawn, eight quads
    // apiece: 256 quads in the frame.
    for (uint32_t flags = 0; flags < 0x20; ++flags) {
        for (int k = 0; k < 8; ++k)
            renderer.drawQuad(flags, vertex(k, 0, 0, 0), vertex(64, k * 3, 256, 0, 0.5f),
                              vertex(60 - k, 64, 256, 256), vertex(0, 50, 0, 256, 0.7f), 1,
                              makeColour(0x80, 0x40, 0x20));
        renderer.drawLine(flags, vertex(0, 0), vertex(63, 40), makeColour(1, 2, 3));
        renderer.drawMarker(10, 10, makeColour(1, 2, 3));
    }
    renderer.endFrame();
    // Counting stops while the argument is evaluated, so anything the assertion allocates
    // afterwards is not included.
    EXPECT_EQ(stopCountingAllocations(), 0);
}
